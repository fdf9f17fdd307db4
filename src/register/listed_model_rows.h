// The list's rows as printing and the spreadsheet export read them.
#pragma once

#include "register/list_model.h"
#include "session/listed_rows.h"

// Lets printing and export read a ListModel through the session's ListedRows interface, without
// knowing the model's class. It copies nothing and forwards each call, so it shows the model's
// present state and must not outlive the model.
class ListedModelRows : public session::ListedRows
{
public:
    explicit ListedModelRows(const ListModel& model)
        : m_model(model)
    {
    }
    int rowCount() const override { return m_model.rowCount(); }
    platform::ReportRow texts(int row) const override { return m_model.row(row); }
    std::vector<int> entryRows() const override { return m_model.entryRows(); }
    std::optional<std::uint64_t> entryPosition(int entry) const override { return m_model.entryPosition(entry); }
    bool entryShows(int entry, const baza::RequestRecord& record) const override
    {
        return m_model.entryShows(entry, record);
    }

private:
    const ListModel& m_model;
};
