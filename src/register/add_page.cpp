#include "register/add_page.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "platform/scope.h"
#include "platform/text_codec.h"
#include "register/busy_guard.h"
#include "register/enter_key.h"
#include "register/page_context.h"
#include "register/record_form.h"
#include "session/app_state.h"
#include "session/school_names.h"
#include "session/storage_texts.h"

namespace {

using F = RecordForm;
const RecordForm::Names fieldNames = {"Edit1",           "Edit2", "Memo1",  "DateTimePicker1", "ComboBox1", "Edit3",
                                      "DateTimePicker2", "Edit4", "Edit15", "Edit5",           "ComboBox2", "Memo2",
                                      "Memo3",           "Edit6"};
const QList<F::Field> leftColumn = {F::FirstName, F::LastName,     F::Applicant,  F::BirthDate,
                                    F::School,    F::ReceivedDate, F::SchoolClass};
const QList<F::Field> rightColumn = {F::Decision, F::ExamReason,  F::Number, F::Status,
                                     F::District, F::Attachments, F::Remarks};

} // namespace

AddPage::AddPage(PageContext& context)
    : m_context(context)
{
    setObjectName(QStringLiteral("TabSheet1"));
    m_group = new QGroupBox(QStringLiteral("Dodaj wniosek"), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_fields = std::make_unique<RecordForm>(fieldNames, true, m_group);
    m_fields->setToday([this] { return m_context.state().now().date(); });
    m_lastNumber = new QLabel(QStringLiteral("xxx"), m_group);
    m_lastNumber->setObjectName(QStringLiteral("xxx"));
    m_lastNumber->setStyleSheet(QStringLiteral("color: red;"));
    m_save = new QPushButton(QStringLiteral("Zapisz"), m_group);
    m_save->setObjectName(QStringLiteral("Button4"));
    m_clear = new QPushButton(QStringLiteral("Wyczyść"), m_group);
    m_clear->setObjectName(QStringLiteral("Button5"));
    // Enter on a focused button presses that button.
    m_save->setAutoDefault(true);
    m_clear->setAutoDefault(true);
    layOut();

    connect(m_save, &QPushButton::clicked, this, &AddPage::save);
    connect(m_clear, &QPushButton::clicked, this, &AddPage::clearPage);
    connect(m_fields->school(), &platform::ChoiceBox::entered, this, &AddPage::offerSchools);
}

AddPage::~AddPage() = default;

void AddPage::layOut()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_save);

    auto* strip = new QFrame(m_group);
    strip->setObjectName(QStringLiteral("BlueStrip"));
    strip->setFixedHeight(5);
    strip->setStyleSheet(QStringLiteral("background-color: rgb(106, 95, 254);"));

    auto* groupLayout = new QVBoxLayout(m_group);
    groupLayout->addLayout(m_fields->layOut(leftColumn, rightColumn, m_lastNumber), 1);
    groupLayout->addLayout(buttons);
    groupLayout->addWidget(strip);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_group);

    QList<QWidget*> order = m_fields->tabOrder(leftColumn, rightColumn);
    order << m_save << m_clear;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void AddPage::setReceivedDate(const QDateTime& now)
{
    static_cast<platform::DatePicker*>(m_fields->control(RecordForm::ReceivedDate))->setDate(now.date());
    m_fields->markSaved();
}

bool AddPage::hasUnsavedValues() const
{
    return m_fields->hasUnsavedValues();
}

void AddPage::setLastNumber(const QString& number)
{
    m_lastNumber->setText(number);
}

void AddPage::keyPressEvent(QKeyEvent* event)
{
    if (!pressOnEnter(event, focusWidget(), m_save))
        QWidget::keyPressEvent(event);
}

void AddPage::save()
{
    platform::reportErrors(m_context.dialogs(), [this] {
        if (m_context.refusedAsReadOnly() || m_context.reportFailedChecks(*m_fields))
            return;
        const baza::RequestRecord record = baza::buildRecord(m_fields->values(), m_fields->number());
        // The list shows the whole database again however the save ended, before any failure is reported; only a
        // save that the file refused (another PC holds it) changed nothing, and a refill would wait for the same
        // lock and say so a second time.
        baza::AddOutcome outcome = baza::AddOutcome::Failed;
        platform::runThen([&] { outcome = storeRecord(record); },
                          [&] {
                              if (outcome == baza::AddOutcome::Refused)
                                  return;
                              BusyGuard busy(m_context);
                              // Also after a failure raised half-way: the label never shows a stale number.
                              refreshLastNumber();
                              emit listOutdated();
                          });
    });
}

baza::AddOutcome AddPage::storeRecord(const baza::RequestRecord& record)
{
    BusyGuard busy(m_context);
    // The duplicate check and the append run under one lock of the file, so no other PC can store the same
    // child or number in between.
    const baza::AddResult added =
        baza::addRecord(m_context.store(), m_context.state().header, record, m_fields->number());
    if (!added.lastNumber.empty())
        setLastNumber(platform::fromStored(added.lastNumber));
    m_context.hideBusy();
    switch (added.outcome) {
    case baza::AddOutcome::Added:
        m_context.state().savedSinceDayCopy = true;
        m_fields->markSaved();
        m_context.dialogs().information(QStringLiteral("Wniosek został dodany do bazy !!!"));
        if (added.notice)
            m_context.dialogs().warning(storage_texts::wording(*added.notice));
        clearForNextApplication();
        break;
    case baza::AddOutcome::SamePerson:
        m_context.dialogs().information(QStringLiteral("Ta osoba już jest zarejestrowana !"));
        break;
    case baza::AddOutcome::NumberTaken:
        m_context.dialogs().information(
            QStringLiteral("Numer wniosku jest nieprawidłowy, już taki istnieje! Popraw numer."));
        break;
    default:
        // The store has said what stopped it: a record it could not read, a full, busy or read-only file.
        break;
    }
    return added.outcome;
}

void AddPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshLastNumber();
}

void AddPage::refreshLastNumber()
{
    const AppState& state = m_context.state();
    if (!state.fullAccess || state.databaseFileName.empty())
        return;
    // Only a hint: a file that cannot be read now leaves the label as it is, and no file step of the test seam
    // is spent on it.
    baza::StoreContext quiet = m_context.store();
    quiet.faults = nullptr;
    quiet.lockTimeoutMs = 200;
    quiet.wait = nullptr;
    if (const std::optional<std::string> number = baza::readLastNumber(quiet))
        setLastNumber(platform::fromStored(*number));
}

void AddPage::clearPage()
{
    m_fields->clear(m_context.state().now().date());
    m_fields->firstName()->setFocus(Qt::OtherFocusReason);
}

void AddPage::clearForNextApplication()
{
    // A morning's applications come in on one day and mostly go to one place: the date received and "Stan" stay,
    // and no other box can hand this child's value on to the next one.
    const QDate received = m_fields->receivedDate()->date();
    const int status = m_fields->status()->currentIndex();
    m_fields->clear(received);
    m_fields->status()->setCurrentIndex(status);
    // What stays is no typing of the next child's: closing now asks nothing.
    m_fields->markSaved();
    m_fields->firstName()->setFocus(Qt::OtherFocusReason);
}

void AddPage::focusFirstBox()
{
    m_fields->firstName()->setFocus(Qt::OtherFocusReason);
}

void AddPage::offerSchools()
{
    m_fields->school()->replaceItems(m_context.schoolNames());
}
