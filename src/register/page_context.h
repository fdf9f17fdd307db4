// What a page of the register window may use: the program's state, the open register (the session of the login),
// the message boxes, the busy and form-error windows. Pages get this, never the window.
#pragma once

#include <QString>
#include <exception>
#include <memory>

#include "storage/notices.h"
#include "storage/record_store.h"
#include "storage/school_list.h"
#include "session/register_session.h"

struct AppState;
class RecordForm;
class SchoolNames;
class FormErrorWindow;
class QLabel;
class BusyWindow;
class WindowNotices;
class LockWaitWindow;
class QWidget;

namespace platform {
class Dialogs;
}

class PageContext
{
public:
    // window is the register window: closing it ends the program.
    PageContext(AppState& state, platform::Dialogs& dialogs, QWidget& window);
    ~PageContext();
    PageContext(const PageContext&) = delete;
    PageContext& operator=(const PageContext&) = delete;

    // The auxiliary windows are created after the register window.
    void setAuxiliaryWindows(FormErrorWindow& formErrors, BusyWindow& busy);

    AppState& state() { return m_state; }
    platform::Dialogs& dialogs() { return m_dialogs; }
    // The open register; none before a login.
    session::RegisterSession* session() const { return m_session.get(); }
    void setSession(std::unique_ptr<session::RegisterSession> session);
    bool fullAccess() const { return m_session && !m_session->isGuest(); }
    // The database's file name ("2026.dbx"); empty before a login.
    std::string databaseFileName() const;
    // The school list of the open register (empty before a login).
    SchoolNames& schools();
    // Reads the school list file into the school names and shows what storage said. A list that another PC held
    // for longer than the wait is left to be read the next time it is needed; a missing file is an empty list.
    baza::SchoolLoad readSchoolList();
    // The school names, read from the file first when they could not be read before.
    const QStringList& schoolNames();
    baza::StorageNotices& notices();
    // Shows what storage said during an operation, in order.
    void showNotes(const session::StorageNotes& notes);
    // The same, and then raises the error that ended the operation, if any (the pages report it).
    template <typename Outcome> void showOutcome(const Outcome& outcome)
    {
        showNotes(outcome.notes);
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
    }
    // The record store's context for the database chosen at login; a long wait for another PC shows a window with
    // "Anuluj" instead of giving up.
    baza::StoreContext store();
    // Test seam for the file steps of every storage call made from the windows.
    void setFaultPlan(baza::FaultPlan* faults);
    baza::FaultPlan* faultPlan() const { return m_faults; }

    void showBusy();
    void hideBusy();
    void addFormError(const QString& line);
    // focusAfter takes the keyboard when the form-error window closes.
    void showFormErrors(QWidget* focusAfter = nullptr);
    // Takes the dates typed in the form, then lists its failed checks in the form-error window; true when any
    // failed (nothing is to be saved).
    bool reportFailedChecks(RecordForm& form);
    // Says why the session refuses a save, before anything is checked or asked; true when it refused.
    bool refused(session::Refusal refusal);
    // Closes the register window, which ends the program.
    void endProgram();

private:
    AppState& m_state;
    platform::Dialogs& m_dialogs;
    QWidget& m_window;
    std::unique_ptr<session::RegisterSession> m_session;
    // What the pages see before a login.
    std::unique_ptr<SchoolNames> m_noSchools;
    std::unique_ptr<WindowNotices> m_notices;
    std::unique_ptr<LockWaitWindow> m_lockWait;
    baza::FaultPlan* m_faults = nullptr;
    FormErrorWindow* m_formErrors = nullptr;
    BusyWindow* m_busy = nullptr;
};

// Why the session refuses a save, in the clerk's words; empty when it does not (or the page is closed to a guest).
QString refusalText(session::Refusal refusal);
// The line that a page which saves shows above its save button while the session refuses its saves.
QLabel* makeRefusalLine(const QString& name, QWidget* parent);
// Shows on line why saves are refused, or hides it; true when saves may go on.
bool showRefusal(QLabel* line, session::Refusal refusal);
