/*
 * Shows the register's applications as a sortable, filterable list and sends the listed rows out
 * to print, PDF and CSV. Rows reach the model either from fillList, which walks the whole
 * database, or from a search through clearRows, appendRow, showAddedRows and then
 * showSearchResults. Both ways store in m_filled how far the file was read, and the three outputs
 * ask refusedAsPartial about it before they start. The search results strip is also state: while
 * it is hidden the list stands for the whole register, and followFile refills it. Opening an
 * application is left to the receiver of openRequested.
 */
#include "register/list_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "platform/access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "platform/text_codec.h"
#include "register/busy_guard.h"
#include "register/listed_model_rows.h"
#include "register/page_context.h"
#include "register/quick_filter.h"
#include "register/waiting_window.h"
#include "session/register_session.h"
#include "report/documents.h"
#include "session/list_export.h"
#include "report/output.h"
#include "session/statistics.h"
#include "report/statistics_window.h"
#include "session/app_state.h"
#include "session/field_presentation.h"
#include "storage/record_store.h"

namespace {

// The records a file of this size holds, so that the rows are allocated once.
std::size_t expectedRecords(const std::string& path)
{
    // With an error_code, file_size reports a missing or unreadable file here instead of throwing.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The sizes are unsigned, so a file shorter than the header would wrap to a huge number in the
    // subtraction below. A file of just the header gives 0 as well.
    if (error || size <= baza::headerSize)
        return 0;
    // The division drops an incomplete last record: a header, ten records and half a record give
    // 10. The cap is applied in the wide type, before the value is narrowed to size_t.
    return static_cast<std::size_t>(
        std::min<std::uintmax_t>((size - baza::headerSize) / baza::recordSize, baza::maxRecords));
}

QWidget* strip(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setFixedHeight(41);
    return widget;
}

} // namespace

// Builds the page from top to bottom: the path, filter and waiting button, then the search results
// strip, the list, and the count with the output buttons. The list stays empty until refillList or
// a search fills it.
ListPage::ListPage(PageContext& context)
    : m_context(context)
{
    setObjectName(QStringLiteral("TabSheet3"));

    QWidget* top = strip(this);
    m_base = new platform::PathLabel(top);
    m_base->setObjectName(QStringLiteral("labelx"));
    auto* waiting = new QPushButton(QStringLiteral("&Czekające na decyzję"), top);
    // enterGuestMode looks the button up by this name, so the two strings must stay equal.
    waiting->setObjectName(QStringLiteral("ButtonCzekajace"));
    waiting->setAutoDefault(false);
    connect(waiting, &QPushButton::clicked, this, &ListPage::waitingClick);
    auto* topLayout = new QHBoxLayout(top);
    // The database's path gives way first when the page is narrow, from its middle: the file's name stays.
    m_base->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The Ignored policy lets the label shrink regardless of its text, so this minimum is what
    // keeps a piece of the path in view.
    m_base->setMinimumWidth(80);
    topLayout->addWidget(m_base, 1);
    topLayout->addWidget(filterLine(top));
    topLayout->addWidget(waiting);

    m_model = new ListModel(this);
    m_model->setHeaders(session::listCaptions());
    m_view = new platform::ReportView(QStringLiteral("ListView1"), m_model, this);
    m_view->setAccessibleName(QStringLiteral("Lista wniosków"));
    // Made before any fill, because fillList and followFile use m_results without checking it for
    // null.
    QWidget* results = searchResultsLine();
    QHeaderView* header = m_view->header();
    // A click on a column's caption orders the list by it, a second click the other way; every fill starts again
    // in the order of first names, and the caption's mark follows. The mark is there before the widths below,
    // which make room for it.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Set before sorting is enabled, since a Qt tree view sorts at once by the marked column when
    // sorting is turned on.
    header->setSortIndicator(0, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { m_view->header()->setSortIndicator(m_model->sortColumn(), m_model->sortOrder()); });
    // This font is wider than the one the list was first laid out for: the date column is never narrower than its
    // caption, the number column (five digits at most) is as wide as its caption, first names (which are short)
    // give up a little, and the school column takes what is left, so that no caption and no usual school name is
    // cut, also when the scroll bar shows.
    m_view->setColumnWidth(0, 100);
    m_view->setColumnWidth(1, 120);
    // The caption's width counts only above 70: a caption needing 62 pixels gives a column of 70,
    // one needing 85 gives 85.
    m_view->setColumnWidth(2, std::max(70, header->sectionSizeHint(2)));
    m_view->setColumnWidth(4, header->sectionSizeHint(4));
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    connect(m_view, &platform::ReportView::listClicked, this, &ListPage::rowClicked);
    connect(m_view, &platform::ReportView::listKeyPressed, this, &ListPage::keyTyped);
    connect(m_view, &platform::ReportView::listDoubleClicked, this, &ListPage::openCurrentRow);

    QWidget* bottom = strip(this);
    auto* caption = new QLabel(QStringLiteral("Wniosków na liście : "), bottom);
    caption->setObjectName(QStringLiteral("Label24"));
    // Kept so that setCount can hide the caption while a filter is on, when the count carries its
    // own wording.
    m_countCaption = caption;
    m_count = new QLabel(bottom);
    m_count->setObjectName(QStringLiteral("Label25"));
    m_count->setStyleSheet(QStringLiteral("color: red;"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addWidget(caption);
    bottomLayout->addWidget(m_count);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(outputButtons(bottom));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(results);
    layout->addWidget(m_view, 1);
    layout->addWidget(bottom);
    // The list first (a page is entered there), then the filter and the view above it, then the buttons below.
    QWidget::setTabOrder(m_view, m_filterBox);
    QWidget::setTabOrder(m_filterBox, waiting);
}

// The current application is remembered as a record, not as a row number, because a refill returns
// to the order of first names and other records may have come or gone. If the record is no longer
// listed, no row is made current here.
void ListPage::refillList()
{
    // Read before fillList empties the model. It is stored even when it is -1, so rowBeforeRefill
    // tells of the latest refill.
    m_rowBeforeRefill = currentRow();
    std::optional<baza::RecordSummary> current;
    if (m_rowBeforeRefill >= 0 && m_rowBeforeRefill < m_model->rowCount())
        current = m_model->shown(m_rowBeforeRefill);
    fillList();
    if (current) {
        const int row = m_model->rowShowing(*current);
        if (row >= 0)
            m_view->makeCurrent(row);
    }
}

void ListPage::followFile()
{
    // isHidden asks about the strip's own state. isVisible would be false whenever the page itself
    // is not on screen, and search results would then be replaced by the whole register.
    if (m_results->isHidden())
        refillList();
}

bool ListPage::showApplication(const baza::RecordSummary& application)
{
    // When the application is not among the rows, the current row and the focus stay as they were
    // and the caller gets false.
    const int row = m_model->rowShowing(application);
    if (row < 0)
        return false;
    showRow(row);
    return true;
}

// Unlike clearRows, this leaves the text in the filter box alone.
void ListPage::fillList()
{
    // Emptied before the session is looked at, so that closing the database leaves no rows of it
    // behind.
    m_model->clear();
    session::RegisterSession* session = m_context.session();
    if (!session) {
        m_results->hide();
        setCount(0);
        return;
    }
    const baza::StoreContext shown = m_context.store();
    // The warnings object watches the walk through the context it wraps, and afterwards turns the
    // walk's result into the outcome kept in m_filled.
    session::WalkWarnings warnings(shown.notices, session::WalkWarnings::Mode::Show);
    // Rows handed over before a failure are kept and counted.
    m_model->beginAdding(expectedRecords(shown.path));
    const baza::Walked walked =
        session->listRows(warnings.watching(shown), [&](std::uint64_t position, const baza::RecordSummary& record) {
            m_model->append(position, record);
        });
    // Ends what beginAdding began. The rows take their sorted places here, so the count below must
    // come after it.
    m_model->endAdding();
    m_filled = warnings.outcome(walked);
    // The model has to know as well whether its rows cover the whole file, so this follows each
    // walk of the register.
    m_model->setWholeFile(m_filled.whole());
    // From here the list stands for the register again, and followFile will refill it.
    m_results->hide();
    setCount(m_model->rowCount());
}

// The strip starts hidden, and showSearchResults shows it. Its button goes through refillList, so
// the current application is kept on the way back to the whole register when it can be.
QWidget* ListPage::searchResultsLine()
{
    m_results = new QWidget(this);
    m_results->setObjectName(QStringLiteral("SearchResults"));
    m_resultsLabel = new QLabel(m_results);
    m_resultsLabel->setObjectName(QStringLiteral("SearchResultsLabel"));
    m_showAll = new QPushButton(QStringLiteral("Pokaż wszystk&ie"), m_results);
    m_showAll->setObjectName(QStringLiteral("ShowAllButton"));
    auto* layout = new QHBoxLayout(m_results);
    layout->setContentsMargins(9, 2, 9, 2);
    layout->addWidget(m_resultsLabel);
    layout->addStretch(1);
    layout->addWidget(m_showAll);
    m_results->hide();
    connect(m_showAll, &QPushButton::clicked, this, &ListPage::refillList);
    return m_results;
}

// Called after the found rows have been added with showAddedRows, because the number in the line
// and in the count is taken from the model.
void ListPage::showSearchResults(const session::WalkOutcome& search)
{
    // From now on printing and exporting are judged by how far the search read, not by the last
    // fill.
    m_filled = search;
    const int rows = rowCount();
    // A complete search with no rows reads "Wyniki wyszukiwania: 0 – nie znaleziono żadnego
    // wniosku". One that stopped early with 3 rows keeps the 3 and adds that it is incomplete.
    // When nothing was read, the whole line is replaced, since a 0 would look like an answer.
    QString line = QStringLiteral("Wyniki wyszukiwania: %1").arg(rows);
    // Rows missing from a search that did not read the whole file may still be there: it found nothing only when
    // it read everything.
    if (search.read == session::WalkOutcome::Read::Nothing)
        line = QStringLiteral("Wyszukiwanie nie zostało wykonane: baza jest używana na innym stanowisku.");
    else if (!search.whole())
        line += QStringLiteral(" – niepełne, nie udało się odczytać całej bazy");
    else if (rows == 0)
        line += QStringLiteral(" – nie znaleziono żadnego wniosku");
    m_resultsLabel->setText(line);
    // A guest is shown only what was searched for.
    m_showAll->setVisible(m_context.fullAccess());
    m_results->show();
    setCount(rows);
}

void ListPage::addListRow(const baza::RequestRecord& record)
{
    // The row is marked as having no known place in the file, because the caller gives only the
    // record.
    m_model->addRow(ListModel::noPosition, record);
}

void ListPage::appendRow(std::uint64_t position, const baza::RecordSummary& record)
{
    m_model->append(position, record);
}

void ListPage::showAddedRows()
{
    // Rows given to appendRow are counted only after this call.
    m_model->endAdding();
    setCount(m_model->rowCount());
}

void ListPage::clearRows()
{
    // A search lists what it found: a filter typed before it would hide some of that.
    m_filterBox->clear();
    // Comes after the filter box is cleared: clearing a box with text runs filterTyped at once,
    // which filters and counts the old rows, and the count is then set to 0.
    m_model->clear();
    setCount(0);
}

void ListPage::setCount(int rows)
{
    // Filtered, the count says of how many.
    m_countCaption->setVisible(!m_model->filtered());
    // With a filter that leaves 12 of 340 rows the label reads "Filtr: 12 z 340" and the caption
    // is hidden; without one it reads "340" after the caption.
    m_count->setText(m_model->filtered() ? QStringLiteral("Filtr: %1 z %2").arg(rows).arg(m_model->totalRows())
                                         : QString::number(rows));
}

QWidget* ListPage::filterLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* label = new QLabel(QStringLiteral("&Filtruj:"), line);
    label->setObjectName(QStringLiteral("FilterLabel"));
    m_filterBox = new QLineEdit(line);
    m_filterBox->setObjectName(QStringLiteral("FilterBox"));
    m_filterBox->setClearButtonEnabled(true);
    m_filterBox->setPlaceholderText(QStringLiteral("np. kowal sp 3"));
    m_filterBox->setToolTip(QStringLiteral("Pokaż tylko wnioski zawierające wpisane słowa (Ctrl+F); Esc czyści"));
    m_filterBox->setMinimumWidth(200);
    // The buddy makes the label's Alt+F put the cursor in the box.
    label->setBuddy(m_filterBox);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(m_filterBox);
    connect(m_filterBox, &QLineEdit::textChanged, this, &ListPage::filterTyped);
    // The page sees the box's keys first, so eventFilter can take Escape, Enter and Down before
    // the line edit handles them.
    m_filterBox->installEventFilter(this);
    // Ctrl+F anywhere on the page, as in other programs' lists.
    auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // Selecting the old text lets the next typed word replace it.
    connect(find, &QShortcut::activated, this, [this] {
        m_filterBox->setFocus(Qt::ShortcutFocusReason);
        m_filterBox->selectAll();
    });
    return line;
}

void ListPage::filterTyped(const QString& text)
{
    // The session is asked for on each lookup instead of being captured, so a session that has
    // been closed or replaced is not used. Without one the applicant's text is empty.
    m_model->setFilter(QuickFilter(text), [this](std::uint32_t position) {
        const session::RegisterSession* session = m_context.session();
        return session ? session->applicantAt(position) : std::string_view();
    });
    setCount(m_model->rowCount());
}

// Returning true swallows the key, so neither the box nor its parents act on it. Keys not handled
// here go on to the box as usual.
bool ListPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_filterBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Escape empties the box, and once empty gives the list the keyboard; Down, Enter go to the list's rows.
        if (key == Qt::Key_Escape && !m_filterBox->text().isEmpty()) {
            // This sends textChanged, so filterTyped brings the hidden rows back. The focus stays
            // in the box until a second Escape.
            m_filterBox->clear();
            return true;
        }
        // With rows shown, the current row is kept, and -1 becomes 0, the first row. With no rows
        // the view still gets the focus, but no row is made current.
        if (key == Qt::Key_Escape || key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_model->rowCount() > 0)
                showRow(std::max(0, currentRow()));
            else
                m_view->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int ListPage::rowCount() const
{
    return m_model->rowCount();
}

int ListPage::currentRow() const
{
    return m_view->currentRow();
}

void ListPage::showRow(int row)
{
    m_view->makeCurrent(row);
    m_view->setFocus();
}

// Without a selection nothing is opened.
void ListPage::openCurrentRow()
{
    if (!m_view->selectionModel()->hasSelection())
        return;
    int row = m_view->currentRow();
    // The selection can exist without a current row; the first selected row is used then.
    if (row < 0)
        row = m_view->selectionModel()->selectedRows().value(0).row();
    // The position may be empty, so the receiver must be able to find the application by its key
    // alone.
    emit openRequested(m_model->key(row), m_model->knownPosition(row));
}

QWidget* ListPage::outputButtons(QWidget* parent)
{
    auto* buttons = new QWidget(parent);
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Makes one button in the row and ties its click to a method of the page. Buttons appear in
    // the order of the calls.
    const auto add = [&](const char* name, const QString& text, void (ListPage::*click)()) {
        auto* button = new QPushButton(text, buttons);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, click);
    };
    auto* refresh = new QPushButton(QStringLiteral("&Odśwież"), buttons);
    refresh->setObjectName(QStringLiteral("ButtonOdswiez"));
    refresh->setAutoDefault(false);
    refresh->setToolTip(QStringLiteral("Pokaż zmiany zapisane na innych stanowiskach (F5)"));
    layout->addWidget(refresh);
    // The page only passes the request on. The reread starts with whoever receives
    // refreshRequested, as it does for F5 below.
    connect(refresh, &QPushButton::clicked, this, &ListPage::refreshRequested);
    // F5 anywhere in the window while the page is shown, as in other programs' lists.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F5), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, &ListPage::refreshRequested);
    add("ButtonDrukuj", QStringLiteral("D&rukuj…"), &ListPage::printClick);
    // add returns nothing, so the button is found again by name. The name must match the one given
    // to add, and this line must come after it.
    platform::bindKey(buttons->findChild<QPushButton*>(QStringLiteral("ButtonDrukuj")), QKeySequence::Print);
    add("ButtonPdf", QStringLiteral("&PDF…"), &ListPage::pdfClick);
    add("ButtonCsv", QStringLiteral("&Eksport CSV…"), &ListPage::csvClick);
    add("ButtonStatystyki", QStringLiteral("Sta&tystyki"), &ListPage::statisticsClick);
    // Kept for enterGuestMode, which hides the button.
    m_statistics = buttons->findChild<QPushButton*>(QStringLiteral("ButtonStatystyki"));
    return buttons;
}

// Nothing in this class shows the two buttons again, so the page stays in guest mode once it is
// entered.
void ListPage::enterGuestMode()
{
    m_statistics->hide();
    findChild<QPushButton*>(QStringLiteral("ButtonCzekajace"))->hide();
}

void ListPage::waitingClick()
{
    platform::reportErrors(m_context.dialogs(), [this] {
        // showFor may give no window, and then there is nothing to connect. Otherwise an
        // application chosen there leaves through the page's own openRequested, just like a row of
        // the list.
        if (WaitingWindow* waiting = WaitingWindow::showFor(m_context, window()))
            connect(waiting, &WaitingWindow::openRequested, this, &ListPage::openRequested);
    });
}

// Called first in each output method, so the clerk is told before a preview or a file is begun.
bool ListPage::refusedAsPartial(const QString& notDone)
{
    if (m_filled.whole())
        return false;
    // notDone opens the sentence, as in "Nie zapisano pliku PDF: lista jest niepełna…". Both texts
    // go into one arg call, so a percent sign in the reason is not taken for a placeholder.
    m_context.dialogs().warning(QStringLiteral("%1: lista jest niepełna, bo przy jej wypełnianiu %2. Wyszukaj wnioski "
                                               "ponownie i spróbuj jeszcze raz.")
                                    .arg(notDone, m_filled.why()));
    return true;
}

// For a database of the year 2024 and the suffix "csv" this gives "wnioski-2024.csv".
QString ListPage::suggestedName(const char* suffix) const
{
    return QStringLiteral("wnioski-%1.%2")
        .arg(report::databaseYear(m_context.databaseFileName()), QString::fromLatin1(suffix));
}

void ListPage::printClick()
{
    if (refusedAsPartial(QStringLiteral("Nie wydrukowano listy")))
        return;
    // Reads straight from the model, so the printout has the rows of the list as they stand now.
    const ListedModelRows listed(*m_model);
    report::previewDocument(window(),
                            report::listDocument(listed, m_context.databaseFileName(), m_context.state().now().date()));
}

void ListPage::pdfClick()
{
    if (refusedAsPartial(QStringLiteral("Nie zapisano pliku PDF")))
        return;
    const ListedModelRows listed(*m_model);
    // The same document as printClick previews, built from the same rows, so paper and PDF agree.
    report::savePdf(window(), m_context.dialogs(),
                    report::listDocument(listed, m_context.databaseFileName(), m_context.state().now().date()),
                    suggestedName("pdf"));
}

void ListPage::csvClick()
{
    if (refusedAsPartial(QStringLiteral("Nie zapisano pliku CSV")))
        return;
    platform::reportErrors(m_context.dialogs(), [this] {
        if (!m_context.fullAccess()) {
            // A guest takes home what the list shows him, as the printed list does, never the fields of the
            // applications, which he may not open.
            report::saveCsv(window(), m_context.dialogs(), suggestedName("csv"),
                            [this] { return session::listedRowsCsv(ListedModelRows(*m_model)); });
            return;
        }
        // Filled inside the function passed to saveCsv and read after saveCsv returns, which is
        // why it lives out here and is captured by reference.
        int missing = 0;
        const QString written =
            report::saveCsv(window(), m_context.dialogs(), suggestedName("csv"), [&]() -> report::ExportText {
                // Lives as long as the export runs, so the busy state ends before saveCsv carries
                // on with the text.
                BusyGuard busy(m_context);
                session::ListCsv csv = m_context.session()->exportList(ListedModelRows(*m_model)).csv;
                // A cancelled or failed export returns without its text, and missing stays 0.
                if (csv.cancelled)
                    return report::ExportText::cancelled();
                if (!csv.complete)
                    return report::ExportText::failed(csv.failure);
                missing = csv.missing;
                return std::move(csv.text);
            });
        // The warning describes a file that exists, so it is left out when saveCsv returned an
        // empty name.
        if (!written.isEmpty() && missing > 0)
            m_context.dialogs().warning(
                QStringLiteral("%1 wniosków z listy nie ma już w bazie w tej postaci (zmieniono je na innym "
                               "komputerze): zapisano tylko ich pięć kolumn z listy.")
                    .arg(missing));
    });
}

void ListPage::statisticsClick()
{
    platform::reportErrors(m_context.dialogs(), [this] {
        const AppState& state = m_context.state();
        // Checked here too, although enterGuestMode hides the button.
        if (!m_context.fullAccess()) {
            m_context.dialogs().warning(QStringLiteral("Statystyki są dostępne tylko po zalogowaniu się hasłem bazy."));
            return;
        }
        // Declared outside the block so that the result outlives the busy guard, which must be
        // gone before a warning or the statistics window shows.
        session::Statistics statistics;
        {
            BusyGuard busy(m_context);
            statistics = m_context.session()->statistics(report::databaseYear(m_context.databaseFileName())).statistics;
        }
        // Counts of part of the file would print as the year's report.
        if (statistics.cancelled)
            return;
        // An incomplete count is refused with its reason, while a cancelled one ends silently,
        // since the clerk asked for that.
        if (!statistics.complete) {
            m_context.dialogs().warning(QStringLiteral("Nie pokazano statystyk: %1.").arg(statistics.failure));
            return;
        }
        // The counts are moved into the window, so statistics must not be read after this line.
        auto* statisticsWindow = new report::StatisticsWindow(std::move(statistics), m_context.databaseFileName(),
                                                              state.now().date(), m_context.dialogs(), window());
        statisticsWindow->open();
    });
}
