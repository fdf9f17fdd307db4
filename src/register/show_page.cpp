#include "register/show_page.h"

#include <optional>

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "platform/scope.h"
#include "platform/text_codec.h"
#include "register/busy_guard.h"
#include "register/enter_key.h"
#include "register/page_context.h"
#include "register/record_form.h"
#include "register/register_tabs.h"
#include "report/documents.h"
#include "report/output.h"
#include "session/all_years.h"
#include "session/app_state.h"
#include "session/school_names.h"
#include "session/program_texts.h"

namespace {

using F = baza::Field;
// The add page's order, so that a clerk who knows one page knows the other.
const QList<F> leftColumn = {F::FirstName, F::LastName,     F::Applicant,  F::BirthDate,
                             F::School,    F::ReceivedDate, F::SchoolClass};
const QList<F> rightColumn = {F::Decision, F::ExamReason,  F::Number, F::Status,
                              F::District, F::Attachments, F::Remarks};

// The key and number of the opened application as the store keeps them.
ShowPage::EditKey editKeyOf(const baza::RequestRecord& record)
{
    return ShowPage::EditKey{baza::fieldText(record.firstName), baza::fieldText(record.lastName),
                             baza::fieldText(record.birthDate), baza::fieldText(record.school),
                             baza::fieldText(record.number)};
}

} // namespace

ShowPage::ShowPage(PageContext& context)
    : m_context(context)
{
    setObjectName(QStringLiteral("TabSheet5"));
    m_group = new QGroupBox(program_texts::showPageCaption.toString(), this);
    m_group->setObjectName(QStringLiteral("GroupBox5"));
    m_fields = std::make_unique<RecordForm>(session::FieldPage::Show, false, m_group);
    m_fields->setToday([this] { return m_context.state().now().date(); });
    m_clear = new QPushButton(QStringLiteral("W&yczyść"), m_group);
    m_clear->setObjectName(QStringLiteral("Button6"));
    m_save = new QPushButton(QStringLiteral("&Zapisz zmiany"), m_group);
    m_save->setObjectName(QStringLiteral("Button1"));
    m_print = new QPushButton(QStringLiteral("D&rukuj wniosek"), m_group);
    m_print->setObjectName(QStringLiteral("ButtonDrukujWniosek"));
    m_pdf = new QPushButton(QStringLiteral("&PDF…"), m_group);
    m_pdf->setObjectName(QStringLiteral("ButtonPdfWniosku"));
    for (QPushButton* button : {m_print, m_pdf})
        button->setAutoDefault(false);
    platform::bindKey(m_save, QKeySequence::Save);
    platform::bindKey(m_print, QKeySequence::Print);
    m_refusal = makeRefusalLine(QStringLiteral("ReadOnlyLine5"), m_group);
    setOpened(false);
    layOut();

    connect(m_save, &QPushButton::clicked, this, &ShowPage::saveChange);
    connect(m_clear, &QPushButton::clicked, this, &ShowPage::clearPage);
    connect(m_print, &QPushButton::clicked, this, &ShowPage::printClick);
    connect(m_pdf, &QPushButton::clicked, this, &ShowPage::pdfClick);
}

ShowPage::~ShowPage() = default;

void ShowPage::layOut()
{
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addWidget(m_pdf);
    buttons->addStretch(1);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_save);

    auto* strip = new QFrame(this);
    strip->setFixedHeight(5);
    strip->setStyleSheet(QStringLiteral("background-color: rgb(255, 62, 90);"));

    auto* groupLayout = new QVBoxLayout(m_group);
    groupLayout->setContentsMargins(6, 6, 6, 6);
    groupLayout->addLayout(m_fields->layOut(leftColumn, rightColumn), 1);
    groupLayout->addWidget(m_refusal);
    groupLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_group);
    layout->addWidget(strip);

    QList<QWidget*> order = m_fields->tabOrder(leftColumn, rightColumn);
    order << m_clear << m_save;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void ShowPage::setReceivedDate(const QDateTime& now)
{
    static_cast<platform::DatePicker*>(m_fields->control(baza::Field::ReceivedDate))->setDate(now.date());
    m_fields->markSaved();
}

bool ShowPage::hasUnsavedValues() const
{
    // A page that holds no application, or another year's, has nothing to be saved.
    return m_holdsApplication && m_otherYear.empty() && m_fields->hasUnsavedValues();
}

void ShowPage::offerUsedValues(baza::Field field, const QStringList& values)
{
    m_fields->offerUsedValues(field, values);
}

QDate ShowPage::today() const
{
    return m_context.state().now().date();
}

void ShowPage::clearShowPage(const QDate& receivedDate)
{
    // Back to the open database's applications.
    if (!m_otherYear.empty()) {
        m_otherYear.clear();
        m_fields->setReadOnly(false);
        m_group->setTitle(program_texts::showPageCaption.toString());
    }
    m_fields->clear(receivedDate);
    setOpened(false);
}

void ShowPage::openInYear(const std::string& fileName, const baza::RecordKey& key,
                          std::optional<std::uint64_t> position)
{
    session::RegisterSession* session = m_context.session();
    if (!session || !m_context.fullAccess())
        return;
    if (fileName == session->place().databaseFileName) {
        open(key, position);
        return;
    }
    session::OpenedElsewhere opened;
    {
        BusyGuard busy(m_context);
        opened = session::openInYear(*session, fileName, key, position);
    }
    const QString year = session::yearOf(fileName);
    if (opened.record.status != baza::OpenStatus::Found) {
        m_context.dialogs().information(
            opened.record.status == baza::OpenStatus::Missing && opened.why == session::NotSearched::Unreadable
                ? QStringLiteral("Nie znaleziono wniosku w bazie %1.").arg(year)
                : QStringLiteral("Nie otwarto wniosku z bazy %1: %2.").arg(year, session::reasonText(opened.why)));
        return;
    }
    platform::reportErrors(m_context.dialogs(), [&] {
        emit showRequested();
        clearShowPage(m_context.state().minReceivedDate);
        m_otherYear = fileName;
        m_fields->setReadOnly(true);
        m_group->setTitle(
            QStringLiteral("%1 – baza %2 (tylko do odczytu)").arg(program_texts::showPageCaption.toString(), year));
        // The school as that year stored it, also when this year's list no longer holds it.
        QStringList schools = m_context.schoolNames();
        const QString school = platform::fromStored(baza::fieldText(opened.record.record.school));
        if (!school.isEmpty() && !schools.contains(school, Qt::CaseInsensitive))
            schools.append(school);
        m_opened = opened.record.record;
        m_openedKey = editKeyOf(opened.record.record);
        setOpened(true);
        m_fields->fill(opened.record.record, schools);
    });
}

std::string ShowPage::shownDatabase() const
{
    return m_otherYear.empty() ? m_context.databaseFileName() : m_otherYear;
}

void ShowPage::keyPressEvent(QKeyEvent* event)
{
    if (!pressOnEnter(event, focusWidget(), m_save))
        QWidget::keyPressEvent(event);
}

void ShowPage::open(const baza::RecordKey& key, std::optional<std::uint64_t> position)
{
    if (!m_context.fullAccess())
        return;
    // A list that no longer shows the file is filled again after the clerk has read why.
    std::optional<session::RegisterSession::Hold> hold(std::in_place, *m_context.session());
    baza::OpenStatus found = baza::OpenStatus::Found;
    const bool opened = platform::reportErrors(m_context.dialogs(), [&] {
        m_context.showBusy();
        platform::OnExit done([this] {
            m_context.hideBusy();
            emit showRequested();
        });
        emit showRequested();
        clearShowPage(m_context.state().minReceivedDate);
        setOpened(true);
        // A page filled only in part holds no application: saving it would wipe the fields never read.
        try {
            found = openRecord(key, position);
        } catch (...) {
            setOpened(false);
            throw;
        }
    });
    if (!opened || found == baza::OpenStatus::Found)
        return;
    setOpened(false);
    // Another PC holds the file: its warning has been shown, and the application may well still be there.
    if (found == baza::OpenStatus::Busy)
        return;
    // The file changed since the list was filled (the session has the list filled again once this is read): an
    // empty page must never be saved over an application.
    m_context.dialogs().information(QStringLiteral("Nie znaleziono wniosku w bazie. Lista zostanie odświeżona."));
    BusyGuard busy(m_context);
    hold.reset();
}

baza::OpenStatus ShowPage::openRecord(const baza::RecordKey& key, std::optional<std::uint64_t> position)
{
    // The record at the row's position is read alone while it still holds the key; otherwise the file is walked.
    const session::Opened opened = m_context.session()->open(key, position);
    m_context.showOutcome(opened);
    if (opened.record.status != baza::OpenStatus::Found)
        return opened.record.status;
    m_opened = opened.record.record;
    m_openedKey = editKeyOf(opened.record.record);
    m_fields->fill(opened.record.record, m_context.schoolNames());
    return opened.record.status;
}

void ShowPage::listClicked()
{
    clearShowPage(m_context.state().minReceivedDate);
}

void ShowPage::listKeyTyped()
{
    clearShowPage(m_context.state().minReceivedDate);
}

void ShowPage::pageChanged(int page)
{
    if (page == RegisterTabs::AddTab || page == RegisterTabs::SchoolTab || page == RegisterTabs::SearchTab)
        clearShowPage(today());
}

void ShowPage::clearPage()
{
    clearShowPage(today());
    m_fields->firstName()->setFocus(Qt::OtherFocusReason);
}

session::KeyCheck ShowPage::checkKey()
{
    const EditKey& opened = m_openedKey;
    BusyGuard busy(m_context);
    const session::CheckedKey checked = m_context.session()->checkKey(
        {opened.firstName, opened.lastName, opened.birthDate, opened.school}, m_fields->key(), opened.number);
    m_context.showOutcome(checked);
    return checked.check;
}

void ShowPage::saveChange()
{
    platform::reportErrors(m_context.dialogs(), [this] {
        session::RegisterSession* session = m_context.session();
        // Another year's application is only shown (its line says so).
        if (!m_otherYear.empty())
            return;
        if ((session && m_context.refused(session->mayChange())) || m_context.reportFailedChecks(*m_fields) || !session)
            return;
        // Two applications under one key would both be rewritten by the next save of either.
        const session::KeyCheck key = checkKey();
        if (key == session::KeyCheck::Taken)
            m_context.dialogs().information(program_texts::samePerson.toString());
        // A check that could not read every record proves nothing; its warning has been shown.
        if (key != session::KeyCheck::Free)
            return;
        if (!m_context.dialogs().question(program_texts::saveChangeQuestion.toString()))
            return;
        const baza::RecordValues values = m_fields->values();
        const EditKey& opened = m_openedKey;
        // The list follows the file once the clerk has read how the save ended.
        std::optional<session::RegisterSession::Hold> hold(std::in_place, *session);
        session::Changed changed;
        {
            BusyGuard busy(m_context);
            // The store checks, under the file's lock, that nobody changed the application since it was opened.
            changed = session->change({opened.firstName, opened.lastName, opened.birthDate, opened.school}, m_opened,
                                      opened.number, values);
        }
        m_context.showOutcome(changed);
        // A save that failed (its warning says why) keeps the page as typed, to be saved again.
        if (!reportUnsaved(changed.outcome))
            return;
        BusyGuard busy(m_context);
        hold.reset();
        emit changeSaved(baza::summarize(baza::buildRecord(values, opened.number)));
        clearShowPage(m_context.state().minReceivedDate);
    });
}

bool ShowPage::reportUnsaved(baza::ChangeOutcome outcome)
{
    using baza::ChangeOutcome;
    switch (outcome) {
    case ChangeOutcome::Changed:
    case ChangeOutcome::Pending:
        // A change completed from the journal (its warning said so) is saved as well.
        return true;
    case ChangeOutcome::ChangedElsewhere:
        m_context.dialogs().information(
            QStringLiteral("Wniosek został zmieniony na innym stanowisku. Otwórz go ponownie, aby zobaczyć zmiany."));
        return true;
    case ChangeOutcome::Vanished:
        m_context.dialogs().information(QStringLiteral("Nie znaleziono wniosku w bazie. Lista zostanie odświeżona."));
        return true;
    case ChangeOutcome::KeyTaken:
        // Another PC stored this child meanwhile: the page keeps what was typed, to be put right.
        m_context.dialogs().information(program_texts::samePerson.toString());
        return false;
    default:
        // Busy, read-only or failed: its warning has been shown and nothing changed; the page stays as typed, to be
        // saved again.
        return false;
    }
}

void ShowPage::setOpened(bool opened)
{
    m_holdsApplication = opened;
    for (QPushButton* button : {m_print, m_pdf})
        button->setEnabled(opened);
    showAccess();
}

void ShowPage::showAccess()
{
    session::RegisterSession* session = m_context.session();
    bool mayChange = showRefusal(m_refusal, session ? session->mayChange() : session::Refusal::None);
    if (!m_otherYear.empty()) {
        m_refusal->setText(QStringLiteral("Wniosek z bazy %1 jest tylko do odczytu: zmienia się go po zalogowaniu do "
                                          "tej bazy.")
                               .arg(session::yearOf(m_otherYear)));
        m_refusal->show();
        mayChange = false;
    }
    m_save->setEnabled(m_holdsApplication && mayChange);
}

void ShowPage::printClick()
{
    const AppState& state = m_context.state();
    report::previewDocument(window(),
                            report::applicationDocument(session::fieldTexts(m_fields->values(), m_fields->number()),
                                                        shownDatabase(), state.now().date()));
}

void ShowPage::pdfClick()
{
    const AppState& state = m_context.state();
    report::savePdf(window(), m_context.dialogs(),
                    report::applicationDocument(session::fieldTexts(m_fields->values(), m_fields->number()),
                                                shownDatabase(), state.now().date()),
                    QStringLiteral("wniosek-%1.pdf").arg(platform::fromStored(m_fields->number())));
}
