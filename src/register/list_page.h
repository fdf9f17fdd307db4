// The list page: applications as rows of five texts, ordered by first name.
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

#include "register/list_model.h"
#include "session/walk_warnings.h"
#include "storage/record_store.h"

class PageContext;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ReportView;
} // namespace platform

class ListPage : public QWidget
{
    Q_OBJECT
public:
    explicit ListPage(PageContext& context);

    // Empties the list and fills it from every record of the database; the count is of the rows shown, also when
    // the read stopped early. A list that lacks records is printed and exported by no one. The application that
    // was current stays current when it is still listed.
    void refillList();
    // Another PC changed the applications: a list of the whole register shows them again; search results stay
    // as they were found.
    void followFile();
    // Makes the row showing application current and gives the list the focus; false when no row shows it.
    bool showApplication(const baza::RecordSummary& application);
    // Adds one row in its sorted place; the count label is the caller's.
    void addListRow(const baza::RequestRecord& record);
    // Takes a record found at a position of the file as a row that shows at the next showAddedRows.
    void appendRow(std::uint64_t position, const baza::RecordSummary& record);
    // The rows appended since the last call take their sorted places, all with one sort, as if each had been
    // added with addListRow.
    void showAddedRows();
    void clearRows();
    // The list holds what a search found, as far as the search read the file: the line above it says so, with the
    // way back to the whole register.
    void showSearchResults(const session::WalkOutcome& search);
    // A guest is not offered the statistics: they count what is in every application.
    void enterGuestMode();
    void setCount(int rows);
    int rowCount() const;
    // The row holding the focus mark, or -1.
    int currentRow() const;
    // Makes the row current and gives the list the focus.
    void showRow(int row);
    // The row that was current when the list was last filled again.
    int rowBeforeRefill() const { return m_rowBeforeRefill; }

    platform::ReportView* view() const { return m_view; }
    ListModel* model() const { return m_model; }
    QLabel* baseLabel() const { return m_base; }
    // "Filtruj": as the clerk types, the list shows only the rows holding every typed word (see ListModel).
    QLineEdit* filterBox() const { return m_filterBox; }
    QLabel* countLabel() const { return m_count; }

signals:
    // "Odśwież" (F5): the list, the last number and the school lists are to follow the files at once.
    void refreshRequested();
    void rowClicked();
    void keyTyped(const QString& text);
    // The application of a row is to be opened (a double click on the row). position is where the last record
    // with that key stood when the list was filled, when the list knows it.
    void openRequested(const baza::RecordKey& key, std::optional<std::uint64_t> position);

private:
    void fillList();
    void openCurrentRow();
    QWidget* filterLine(QWidget* parent);
    void filterTyped(const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* searchResultsLine();
    // What leaves the program from here: the rows the list shows, and the statistics of the whole database.
    void printClick();
    void pdfClick();
    void csvClick();
    void statisticsClick();
    // The applications waiting for a decision, in a window of their own.
    void waitingClick();
    QWidget* outputButtons(QWidget* parent);
    QString suggestedName(const char* suffix) const;
    // Shows why the list does not go out when the walk that filled it missed records; true then.
    bool refusedAsPartial(const QString& notDone);

    PageContext& m_context;
    QLabel* m_base;
    ListModel* m_model;
    platform::ReportView* m_view;
    QLabel* m_count;
    QLabel* m_countCaption = nullptr;
    QLineEdit* m_filterBox = nullptr;
    QWidget* m_results = nullptr;
    QLabel* m_resultsLabel = nullptr;
    QPushButton* m_showAll = nullptr;
    QPushButton* m_statistics = nullptr;
    // How far the walk that filled the list read the file.
    session::WalkOutcome m_filled;
    int m_rowBeforeRefill = -1;
};
