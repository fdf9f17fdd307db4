// The windows built on a temporary program folder, with recording dialogs and a clock that tests set.
#pragma once

#include <QDateTime>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "register/page_context.h"
#include "register/register_window.h"
#include "register/form_error_window.h"
#include "register/busy_window.h"
#include "session/app_state.h"
#include "session/register_session.h"
#include "session/school_names.h"
#include "startup/program.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"

namespace testing_support {

class SettableClock : public platform::Clock
{
public:
    QDateTime now() const override { return value; }
    QDateTime value{QDate(2007, 3, 15), QTime(10, 30)};
};

struct RegisterWindows
{
    // Creates programDir/data unless told not to; the executable is programDir/korvel.
    explicit RegisterWindows(bool withDataFolder = true);
    ~RegisterWindows();

    std::string dataDir() const { return state.dataDir(); }
    // Logs in to data/<name> as the clerk (with the file's own password), or as a guest.
    void useDatabase(const std::string& name, bool asGuest = false);
    // The open register of the last useDatabase.
    session::RegisterSession& session() const { return *registerWindow->session(); }
    std::string databaseFileName() const;
    std::string databasePath() const { return dataDir() + databaseFileName(); }
    // A clerk's login (not a guest's) is open.
    bool fullAccess() const;
    // The school list as a login leaves it: in data/szkoly.dbp and in the open register's list (a login to an
    // empty data/2007.dbx when none is open yet).
    void useSchools(const QStringList& names);
    void writeSchools(const QStringList& names) const;

    TempDir dir;
    SettableClock clock;
    AppState state;
    RecordingDialogs dialogs;
    std::unique_ptr<RegisterWindow> registerWindow;
    std::unique_ptr<FormErrorWindow> formErrors;
    std::unique_ptr<BusyWindow> busyWindow;
};

// The whole program as it starts: all five windows in their order, the login window shown on top.
struct StartupWindows
{
    // Creates programDir/data unless told not to; the program itself starts with start().
    explicit StartupWindows(bool withDataFolder = true);

    // Known before the start, which is when the program works out its folder.
    std::string dataDir() const { return dir.path() + "data/"; }
    // Runs the start-up sequence; files the test needs at start-up must be written before.
    void start();

    RegisterWindow& registerWindow() { return program->registerWindow(); }
    // What the login opened: the database's file name (empty before a login) and whether it was the clerk's.
    std::string databaseFileName();
    bool fullAccess();
    bool mayCloseLogin();
    LoginWindow& loginWindow() { return program->loginWindow(); }
    NewDatabaseWindow& newDatabaseWindow() { return program->newDatabaseWindow(); }
    BusyWindow& busyWindow() { return program->busyWindow(); }

    TempDir dir;
    SettableClock clock;
    AppState state;
    RecordingDialogs dialogs;
    std::unique_ptr<Program> program;
};

} // namespace testing_support
