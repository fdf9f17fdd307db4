// What a page of the register window may use: the program's state and school list, the message boxes, the
// record store of the logged-in database, the busy and form-error windows. Pages get this, never the window.
#pragma once

#include <QString>
#include <memory>

#include "storage/notices.h"
#include "storage/record_store.h"
#include "storage/school_list.h"

struct AppState;
class RecordForm;
class SchoolNames;
class FormErrorWindow;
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
    PageContext(AppState& state, platform::Dialogs& dialogs, SchoolNames& schools, QWidget& window);
    ~PageContext();
    PageContext(const PageContext&) = delete;
    PageContext& operator=(const PageContext&) = delete;

    // The auxiliary windows are created after the register window.
    void setAuxiliaryWindows(FormErrorWindow& formErrors, BusyWindow& busy);

    AppState& state() { return m_state; }
    platform::Dialogs& dialogs() { return m_dialogs; }
    SchoolNames& schools() { return m_schools; }
    // Reads the school list file into the school names. A list that another PC held for longer than the wait is
    // left to be read the next time it is needed; a missing file is an empty list.
    baza::SchoolLoad readSchoolList();
    // The school names, read from the file first when they could not be read before.
    const QStringList& schoolNames();
    baza::StorageNotices& notices();
    // The record store's context for the database chosen at login; a long wait for another PC shows a window with
    // "Anuluj" instead of giving up.
    baza::StoreContext store();
    // Test seam for the file steps of every storage call made from the windows.
    void setFaultPlan(baza::FaultPlan* faults) { m_faults = faults; }
    baza::FaultPlan* faultPlan() const { return m_faults; }

    void showBusy();
    void hideBusy();
    void addFormError(const QString& line);
    // focusAfter takes the keyboard when the form-error window closes.
    void showFormErrors(QWidget* focusAfter = nullptr);
    // Takes the dates typed in the form, then lists its failed checks in the form-error window; true when any
    // failed (nothing is to be saved).
    bool reportFailedChecks(RecordForm& form);
    // The warning of a read-only database before any save; true when it was shown.
    bool refusedAsReadOnly();
    // The warning of a folder in which no change can be saved, before a change is saved; true when it was shown.
    bool refusedChangeInReadOnlyFolder();
    // Closes the register window, which ends the program.
    void endProgram();

private:
    AppState& m_state;
    platform::Dialogs& m_dialogs;
    SchoolNames& m_schools;
    QWidget& m_window;
    std::unique_ptr<WindowNotices> m_notices;
    std::unique_ptr<LockWaitWindow> m_lockWait;
    baza::FaultPlan* m_faults = nullptr;
    FormErrorWindow* m_formErrors = nullptr;
    BusyWindow* m_busy = nullptr;
};
