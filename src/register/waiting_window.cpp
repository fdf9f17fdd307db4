/*
 * Lists the applications that wait for a decision and lets the clerk print, save or open them.
 * showFor is the way in: it checks the session and access, reads the applications once and gives
 * the result to a new window. The table, the documents and the CSV export all work from that one
 * reading, so later changes in the database do not show until the list is opened again. A partial
 * reading is displayed and marked as such, but printing and both exports refuse it. A double click
 * closes the window and passes the row's key on through openRequested.
 */
#include "register/waiting_window.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "platform/text_codec.h"
#include "register/busy_guard.h"
#include "register/page_context.h"
#include "report/documents.h"
#include "report/output.h"
#include "session/app_state.h"
#include "session/field_presentation.h"

namespace {

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    // In a dialog, push buttons are auto-default and Enter would press one; this turns that off.
    made->setAutoDefault(false);
    return made;
}

// Counted within the list's own columns, without the leading waiting columns, so compare it only
// after subtracting m_leading.
constexpr int birthDateColumn = session::presentationOf(baza::Field::BirthDate).listColumn;

} // namespace

// The waiting captions come first and the list captions after them; m_leading marks the border,
// which data uses to choose the source of a cell.
WaitingModel::WaitingModel(const session::Waiting& waiting, QObject* parent)
    : QAbstractTableModel(parent)
    , m_waiting(waiting)
    , m_rows(waiting)
    , m_headers(session::waitingCaptions() + session::listCaptions())
    , m_leading(static_cast<int>(session::waitingCaptions().size()))
{
}

int WaitingModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so Qt's convention is to answer zero under a valid parent.
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int WaitingModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

// Answers colour and alignment first, then text. A row within the limit gets no colour of its own
// and falls through to the empty answer.
QVariant WaitingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The same row number indexes applications here and m_rows below, so both must keep the same
    // order.
    const session::WaitingApplication& application = m_waiting.applications[static_cast<std::size_t>(index.row())];
    if (role == Qt::ForegroundRole && application.pastLimit)
        return QBrush(QColor(150, 0, 0));
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() < m_leading) {
        const QString text = session::waitingTexts(application)[index.column()];
        return index.column() == 0 ? m_dates.storedText(text) : text;
    }
    // With an m_leading of 2, for example, table column 5 would be list column 3.
    const int column = index.column() - m_leading;
    const QString text = m_rows.texts(index.row())[static_cast<std::size_t>(column)];
    return column == birthDateColumn ? m_dates.storedText(text) : text;
}

QVariant WaitingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headers.size())
        return m_headers[section];
    return {};
}

// m_rows and the model are built from the member m_waiting, because the parameter is empty-handed
// after the move. m_waiting must therefore stay declared before m_rows, as members are initialised
// in declaration order.
WaitingWindow::WaitingWindow(PageContext& context, session::Waiting waiting, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_waiting(std::move(waiting))
    , m_rows(m_waiting)
{
    setObjectName(QStringLiteral("WaitingWindow"));
    const QString year = report::databaseYear(m_context.databaseFileName());
    setWindowTitle(QStringLiteral("Czekające na decyzję — baza %1").arg(year));
    // The window deletes itself once closed, so a caller of showFor must not use the pointer after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);

    // With 12 applications, a limit of 30 days and 3 past it, the line reads "Wniosków bez
    // decyzji: 12, po terminie (ponad 30 dni od wpływu): 3".
    QString summary = QStringLiteral("Wniosków bez decyzji: %1, po terminie (ponad %2 dni od wpływu): %3")
                          .arg(m_waiting.applications.size())
                          .arg(m_waiting.limitDays)
                          .arg(m_waiting.pastLimit);
    if (!m_waiting.read.whole())
        summary += QStringLiteral(" – niepełna, %1").arg(m_waiting.read.why());
    auto* count = new QLabel(summary, this);
    count->setObjectName(QStringLiteral("WaitingSummary"));
    m_model = new WaitingModel(m_waiting, this);
    m_view = new platform::ReportView(QStringLiteral("WaitingList"), m_model, this);
    m_view->setAccessibleName(QStringLiteral("Wnioski czekające na decyzję"));
    // The date columns are never narrower than their captions.
    m_view->setColumnWidth(0, std::max(90, m_view->header()->sectionSizeHint(0)));
    m_view->setColumnWidth(1, 45);
    m_view->setColumnWidth(2, 85);
    m_view->setColumnWidth(3, 100);
    m_view->setColumnWidth(4, 110);
    m_view->setColumnWidth(5, std::max(85, m_view->header()->sectionSizeHint(5)));
    // The first six columns take at least 90 + 45 + 85 + 100 + 110 + 85 = 515 pixels; column 6
    // gets what remains of the 820, less margins and frame.
    m_view->header()->setSectionResizeMode(6, QHeaderView::Stretch);
    connect(m_view, &platform::ReportView::listDoubleClicked, this, &WaitingWindow::openCurrentRow);

    auto* print = button(QStringLiteral("WaitingPrint"), QStringLiteral("&Drukuj…"), this);
    auto* pdf = button(QStringLiteral("WaitingPdf"), QStringLiteral("&PDF…"), this);
    auto* csv = button(QStringLiteral("WaitingCsv"), QStringLiteral("&Eksport CSV…"), this);
    auto* close = button(QStringLiteral("WaitingClose"), QStringLiteral("&Zamknij"), this);
    platform::bindKey(print, QKeySequence::Print);
    connect(print, &QPushButton::clicked, this, &WaitingWindow::printClicked);
    connect(pdf, &QPushButton::clicked, this, &WaitingWindow::pdfClicked);
    connect(csv, &QPushButton::clicked, this, &WaitingWindow::csvClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(pdf);
    buttons->addWidget(csv);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(count);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    resize(820, 460);
}

// Returns null when there is no session, no full access or nothing was read, so callers must test
// the result.
WaitingWindow* WaitingWindow::showFor(PageContext& context, QWidget* parent)
{
    session::RegisterSession* session = context.session();
    if (!session)
        return nullptr;
    if (!context.fullAccess()) {
        context.dialogs().warning(
            QStringLiteral("Wnioski czekające na decyzję są dostępne tylko po zalogowaniu się hasłem bazy."));
        return nullptr;
    }
    session::Waiting waiting;
    {
        // The block ends the guard's life before the result is examined and the window is made.
        BusyGuard busy(context);
        waiting = session::waitingForDecision(*session, context.store(), context.state().now().date(),
                                              context.state().decisionDays);
    }
    // Another PC held the file, or the clerk stopped the wait: storage's warnings have said so.
    if (waiting.read.read == session::WalkOutcome::Read::Nothing)
        return nullptr;
    auto* window = new WaitingWindow(context, std::move(waiting), parent);
    // open shows the dialog window-modal and returns at once, unlike exec, so the caller gets a
    // window that is still up.
    window->open();
    return window;
}

// True means the clerk has been warned and the caller must stop. notDone opens the sentence, as in
// "Nie wydrukowano listy: lista jest niepełna…".
bool WaitingWindow::refusedAsPartial(const QString& notDone)
{
    if (m_waiting.read.whole())
        return false;
    m_context.dialogs().warning(QStringLiteral("%1: lista jest niepełna, bo przy jej wypełnianiu %2. Otwórz ją "
                                               "ponownie i spróbuj jeszcze raz.")
                                    .arg(notDone, m_waiting.read.why()));
    return true;
}

// For the year 2024 and the suffix pdf this gives czekajace-2024.pdf. The two-argument arg fills
// both places in one pass, so a percent sign in the first text is not taken for a place marker.
QString WaitingWindow::suggestedName(const char* suffix) const
{
    return QStringLiteral("czekajace-%1.%2")
        .arg(report::databaseYear(m_context.databaseFileName()), QString::fromLatin1(suffix));
}

void WaitingWindow::printClicked()
{
    if (refusedAsPartial(QStringLiteral("Nie wydrukowano listy")))
        return;
    // The document gets the date of the click, while the rows and the past-limit count stay as
    // they were read.
    report::previewDocument(this, report::waitingDocument(m_rows, m_context.databaseFileName(),
                                                          m_context.state().now().date(), m_waiting.limitDays,
                                                          m_waiting.pastLimit));
}

void WaitingWindow::pdfClicked()
{
    if (refusedAsPartial(QStringLiteral("Nie zapisano pliku PDF")))
        return;
    report::savePdf(this, m_context.dialogs(),
                    report::waitingDocument(m_rows, m_context.databaseFileName(), m_context.state().now().date(),
                                            m_waiting.limitDays, m_waiting.pastLimit),
                    suggestedName("pdf"));
}

void WaitingWindow::csvClicked()
{
    if (refusedAsPartial(QStringLiteral("Nie zapisano pliku CSV")))
        return;
    platform::reportErrors(m_context.dialogs(), [this] {
        // Every field of each application, after the days it has waited, as the list's export writes them.
        report::saveCsv(this, m_context.dialogs(), suggestedName("csv"), [&]() -> report::ExportText {
            // Covers only the building of the text, and ends on every return from this function.
            BusyGuard busy(m_context);
            session::ListCsv csv = m_context.session()->exportList(m_rows).csv;
            // Tested before complete, so a stop by the clerk is not reported as a failure even if
            // the text is also incomplete.
            if (csv.cancelled)
                return report::ExportText::cancelled();
            if (!csv.complete)
                return report::ExportText::failed(csv.failure);
            // A member of a local is not moved by a plain return, so the move is spelled out to
            // spare a copy of the whole export.
            return std::move(csv.text);
        });
    });
}

void WaitingWindow::openCurrentRow()
{
    const int row = m_view->currentRow();
    if (row < 0)
        return;
    // The view's row is used as the index directly, which holds only while the view shows the rows
    // in the model's order.
    const session::WaitingApplication& application = m_waiting.applications[static_cast<std::size_t>(row)];
    // A scratch record turns the listed texts back into stored fields: shown[column] belongs to
    // listedFields[column]. The four key fields must be among the listed ones, otherwise the key
    // would take an unfilled field.
    baza::RequestRecord shown;
    for (std::size_t column = 0; column < session::listedFields.size(); ++column)
        baza::visitField(shown, session::listedFields[column],
                         [&](auto& field) { baza::setStored(field, application.shown[column]); });
    const baza::RecordKey key{baza::fieldText(shown.firstName), baza::fieldText(shown.lastName),
                              baza::fieldText(shown.birthDate), baza::fieldText(shown.school)};
    // Closing first ends the modality that open set. The deletion is only scheduled for the event
    // loop, so the object can still emit the signal below.
    accept();
    // By its key, as a row of search results opens: the last application with it, as a walk finds it.
    emit openRequested(key, std::nullopt);
}
