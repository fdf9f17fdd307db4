/*
 * Holds what the register's pages share: the open session, the notices, the busy and error windows
 * and the wait for a locked file. Pages call it whether or not a database is open, so most methods
 * have an answer for a missing session. The auxiliary windows arrive later through
 * setAuxiliaryWindows, and until then calls meant for them do nothing.
 */
#include "register/page_context.h"

#include <QLabel>
#include <QWidget>

#include "platform/dialogs.h"
#include "register/lock_wait_window.h"
#include "register/record_form.h"
#include "register/register_window.h"
#include "register/form_error_window.h"
#include "register/busy_guard.h"
#include "register/busy_window.h"
#include "register/window_notices.h"
#include "platform/text_codec.h"
#include "session/app_state.h"
#include "session/school_names.h"
#include "session/storage_texts.h"

PageContext::PageContext(AppState& state, platform::Dialogs& dialogs, QWidget& window)
    : m_state(state)
    , m_dialogs(dialogs)
    , m_window(window)
    , m_noSchools(std::make_unique<SchoolNames>())
    , m_notices(std::make_unique<WindowNotices>(dialogs))
    , m_lockWait(std::make_unique<LockWaitWindow>(&window))
{
}

PageContext::~PageContext() = default;

void PageContext::setAuxiliaryWindows(FormErrorWindow& formErrors, BusyWindow& busy)
{
    m_formErrors = &formErrors;
    m_busy = &busy;
}

baza::StorageNotices& PageContext::notices()
{
    return *m_notices;
}

// A null pointer closes the database. Each new session gets the same lock wait, so long waits show
// the window whichever database is open.
void PageContext::setSession(std::unique_ptr<session::RegisterSession> session)
{
    m_session = std::move(session);
    if (m_session)
        m_session->setLockWait(m_lockWait.get());
}

void PageContext::setFaultPlan(baza::FaultPlan* faults)
{
    m_faults = faults;
    if (m_session)
        m_session->setFaultPlan(faults);
}

std::string PageContext::databaseFileName() const
{
    return m_session ? m_session->place().databaseFileName : std::string();
}

SchoolNames& PageContext::schools()
{
    // Without a session the caller gets a standing empty object, so the reference is valid either
    // way. It should not be kept across setSession.
    return m_session ? m_session->schools() : *m_noSchools;
}

void PageContext::showNotes(const session::StorageNotes& notes)
{
    for (const baza::Note& note : notes)
        m_notices->note(note);
}

baza::StoreContext PageContext::store()
{
    // With no session the path is empty, but notices and the fault plan are still filled in.
    if (!m_session)
        return baza::StoreContext{std::string(), *m_notices, m_faults};
    return m_session->store(*m_notices);
}

baza::SchoolLoad PageContext::readSchoolList()
{
    if (!m_session)
        return {};
    // Declared outside the block so that the result survives the end of the busy guard.
    session::SchoolsRead read;
    {
        // The busy window is gone before a note of the read is shown.
        BusyGuard busy(*this);
        read = m_session->readSchools();
    }
    showOutcome(read);
    return read.load;
}

const QStringList& PageContext::schoolNames()
{
    // The file is read on first need; later calls use the names already held.
    if (schools().isUnread())
        readSchoolList();
    return schools().names();
}

void PageContext::showBusy()
{
    if (m_busy)
        m_busy->showBusy();
}

void PageContext::hideBusy()
{
    if (m_busy)
        m_busy->hideBusy();
}

void PageContext::addFormError(const QString& line)
{
    if (m_formErrors)
        m_formErrors->addFormError(line);
}

void PageContext::showFormErrors(QWidget* focusAfter)
{
    if (m_formErrors)
        m_formErrors->showFormErrors(focusAfter);
}

void PageContext::endProgram()
{
    // The register window is ended by its own method, which skips the closing question; another
    // kind of window is simply closed.
    if (auto* form = qobject_cast<RegisterWindow*>(&m_window))
        form->endWithoutQuestion();
    else
        m_window.close();
}

// Returns true when something failed, so a caller stops on true. Lines are collected first and
// shown together, and the focus then goes to the first failed field.
bool PageContext::reportFailedChecks(RecordForm& form)
{
    // Dates are settled before the checks, which then judge the final values.
    form.settleDates();
    const QStringList failed = form.failedChecks(m_state);
    if (failed.isEmpty())
        return false;
    for (const QString& line : failed)
        addFormError(line);
    showFormErrors(form.firstFailed(m_state));
    return true;
}

// True means the action must not go on. A guest's refusal also gives true, but without a message.
bool PageContext::refused(session::Refusal refusal)
{
    // A guest never reaches a save: the pages that save are closed to them.
    if (refusal == session::Refusal::None || refusal == session::Refusal::Guest)
        return refusal != session::Refusal::None;
    m_dialogs.warning(refusalText(refusal));
    return true;
}

QString refusalText(session::Refusal refusal)
{
    switch (refusal) {
    case session::Refusal::None:
    case session::Refusal::Guest:
        return QString();
    case session::Refusal::ReadOnly:
        return storage_texts::readOnly();
    case session::Refusal::FolderReadOnly:
        return QStringLiteral("Folder bazy jest tylko do odczytu, więc zmiany wniosku nie można w nim zapisać "
                              "(zmiana potrzebuje tam pliku dziennika). Nowe wnioski można dodawać.");
    }
    // Reached only by a value outside the cases above.
    return QString();
}

QLabel* makeRefusalLine(const QString& name, QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setObjectName(name);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("QLabel { color: rgb(176, 0, 0); font-weight: bold; }"));
    line->hide();
    return line;
}

// Returns true when the action is allowed. For a guest the line stays hidden because its text is
// empty, yet the result is still false.
bool showRefusal(QLabel* line, session::Refusal refusal)
{
    const QString text = refusalText(refusal);
    line->setText(text);
    line->setVisible(!text.isEmpty());
    return refusal == session::Refusal::None;
}
