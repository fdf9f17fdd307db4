#include "register/add_page.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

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
#include "session/app_state.h"
#include "session/school_names.h"
#include "session/storage_texts.h"
#include "session/program_texts.h"

namespace {

using F = baza::Field;
const QList<F> leftColumn = {F::FirstName, F::LastName,     F::Applicant,  F::BirthDate,
                             F::School,    F::ReceivedDate, F::SchoolClass};
const QList<F> rightColumn = {F::Decision, F::ExamReason,  F::Number, F::Status,
                              F::District, F::Attachments, F::Remarks};

} // namespace

AddPage::AddPage(PageContext& context)
    : m_context(context)
{
    setObjectName(QStringLiteral("TabSheet1"));
    m_group = new QGroupBox(QStringLiteral("Dodaj wniosek"), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_fields = std::make_unique<RecordForm>(session::FieldPage::Add, true, m_group);
    m_fields->setToday([this] { return m_context.state().now().date(); });
    m_lastNumber = new QLabel(QStringLiteral("xxx"), m_group);
    m_lastNumber->setObjectName(QStringLiteral("xxx"));
    m_lastNumber->setStyleSheet(QStringLiteral("color: red;"));
    m_save = new QPushButton(QStringLiteral("&Zapisz"), m_group);
    m_save->setObjectName(QStringLiteral("Button4"));
    m_clear = new QPushButton(QStringLiteral("W&yczyść"), m_group);
    m_clear->setObjectName(QStringLiteral("Button5"));
    // Enter on a focused button presses that button.
    m_save->setAutoDefault(true);
    m_clear->setAutoDefault(true);
    platform::bindKey(m_save, QKeySequence::Save);
    m_refusal = makeRefusalLine(QStringLiteral("ReadOnlyLine1"), m_group);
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
    groupLayout->addWidget(m_refusal);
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
    static_cast<platform::DatePicker*>(m_fields->control(baza::Field::ReceivedDate))->setDate(now.date());
    m_fields->markSaved();
}

bool AddPage::hasUnsavedValues() const
{
    return m_fields->hasUnsavedValues();
}

void AddPage::showAccess()
{
    session::RegisterSession* session = m_context.session();
    m_save->setEnabled(showRefusal(m_refusal, session ? session->mayAdd() : session::Refusal::None));
}

void AddPage::offerUsedValues(baza::Field field, const QStringList& values)
{
    m_fields->offerUsedValues(field, values);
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
        session::RegisterSession* session = m_context.session();
        if ((session && m_context.refused(session->mayAdd())) || m_context.reportFailedChecks(*m_fields) || !session)
            return;
        const baza::RequestRecord record = baza::buildRecord(m_fields->values(), m_fields->number());
        // The list and the label follow the file once the clerk has read how the save ended.
        std::optional<session::RegisterSession::Hold> hold(std::in_place, *session);
        session::Added added;
        {
            BusyGuard busy(m_context);
            added = session->add(record, m_fields->number());
        }
        m_context.showOutcome(added);
        switch (added.result.outcome) {
        case baza::AddOutcome::Added:
            m_fields->markSaved();
            m_context.dialogs().information(program_texts::applicationAdded.toString());
            if (added.result.notice)
                m_context.dialogs().warning(storage_texts::wording(*added.result.notice));
            clearForNextApplication();
            break;
        case baza::AddOutcome::SamePerson:
            m_context.dialogs().information(program_texts::samePerson.toString());
            break;
        case baza::AddOutcome::NumberTaken:
            m_context.dialogs().information(
                QStringLiteral("Numer wniosku jest nieprawidłowy, już taki istnieje! Popraw numer."));
            // The number is what is to be put right, whichever box the save came from.
            if (auto* number = qobject_cast<platform::EditBox*>(m_fields->control(F::Number))) {
                number->setFocus(Qt::OtherFocusReason);
                number->selectAll();
            }
            break;
        default:
            // The store has said what stopped it: a record it could not read, a full, busy or read-only file.
            break;
        }
        // The list is filled under the busy window.
        BusyGuard busy(m_context);
        hold.reset();
    });
}

void AddPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshLastNumber();
}

void AddPage::refreshLastNumber()
{
    if (session::RegisterSession* session = m_context.session(); session && !session->isGuest())
        session->refreshLastNumber();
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
    // The list as it is now (another PC may have changed it); a school chosen before stays chosen while listed.
    m_fields->school()->offerItems(m_context.schoolNames());
}
