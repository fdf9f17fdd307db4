// The search page: applications found by six criteria and shown in the list.
#pragma once

#include <QWidget>
#include <cstdint>

#include "session/walk_warnings.h"
#include "storage/record_mirror.h"
#include "storage/record_store.h"

class AllYearsResults;
class PageContext;
class QCheckBox;
class QPushButton;

namespace platform {
class ChoiceBox;
class DatePicker;
class EditBox;
} // namespace platform

class SearchPage : public QWidget
{
    Q_OBJECT
public:
    explicit SearchPage(PageContext& context);
    // The surname takes the keyboard, as after a guest's login.
    void focusFirstBox();
    // What "Szukaj" found with "We wszystkich latach" checked.
    AllYearsResults* allYearsResults() const { return m_yearsResults; }

protected:
    // Enter that no control took runs the search, or presses the button that has the focus.
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // A search starts: the list drops its rows.
    void searchStarted();
    // An application found at a position of the file; it shows with the rest of its batch.
    void applicationFound(std::uint64_t position, const baza::RecordSummary& record);
    // The applications found since the last batch are to be shown.
    void batchFound();
    // The search ended, however it ended; the busy window is hidden. search tells how far it read the file: a
    // search refused or cut short found nothing, or part of what there is.
    void searchFinished(const session::WalkOutcome& search);

private:
    void search();
    void clearCriteria();
    void offerSchools();

    void layOut();
    baza::SearchCriteria criteria() const;

    PageContext& m_context;
    platform::EditBox* m_lastName;
    platform::EditBox* m_firstName;
    platform::ChoiceBox* m_school;
    platform::DatePicker* m_birthDate;
    platform::EditBox* m_number;
    platform::ChoiceBox* m_status;
    QPushButton* m_reset;
    QPushButton* m_search;
    QCheckBox* m_allYears;
    AllYearsResults* m_yearsResults;
};
