// The applications still waiting for a decision: those whose decision is empty, oldest received first, with the
// days since each came in counted from the program's clock, and marked when that is past the office's time limit.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "session/field_presentation.h"
#include "session/listed_rows.h"
#include "session/walk_warnings.h"
#include "storage/record_store.h"

namespace session {

class RegisterSession;

struct WaitingApplication
{
    std::uint64_t position = 0;
    // What the list shows of it, as stored (scrambled), by the list's columns.
    std::array<std::string, listColumnCount> shown;
    // Not valid when the stored date is not one: such an application comes last, with no days.
    QDate received;
    int days = -1;
    bool pastLimit = false;
};

struct Waiting
{
    // Refused to a guest: what he may not open he may not count.
    bool refused = false;
    std::vector<WaitingApplication> applications;
    int limitDays = 0;
    int pastLimit = 0;
    // How far the walk read the file: a list of part of it is neither printed nor exported.
    WalkOutcome read;
};

// One walk of the open database through store (its notices show storage's warnings as they come).
Waiting waitingForDecision(RegisterSession& session, const baza::StoreContext& store, const QDate& today,
                           int limitDays);

// The waiting applications as printing and the spreadsheet export read a list, with the days and the mark in
// columns of their own before the list's five.
class WaitingList : public ListedRows
{
public:
    explicit WaitingList(const Waiting& waiting)
        : m_waiting(waiting)
    {
    }
    int rowCount() const override { return static_cast<int>(m_waiting.applications.size()); }
    platform::ReportRow texts(int row) const override;
    std::vector<int> entryRows() const override;
    std::optional<std::uint64_t> entryPosition(int entry) const override;
    bool entryShows(int entry, const baza::RequestRecord& record) const override;
    QStringList leadingCaptions() const override;
    QStringList leadingTexts(int row) const override;

private:
    const Waiting& m_waiting;
};

// "Data wpływu", "Dni", "Po terminie": the columns that the waiting view shows before the list's.
QStringList waitingCaptions();
// The texts of those columns for one application; the date as stored ("yyyy-mm-dd").
QStringList waitingTexts(const WaitingApplication& application);

} // namespace session
