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
    // Writes a database of the given records as data/<name> and makes it the logged-in database.
    void useDatabase(const std::string& name);
    // The school list as a login leaves it: in data/szkoly.dbp and in the program's list.
    void useSchools(const QStringList& names);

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
