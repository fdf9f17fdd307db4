/*
 * Builds two test set-ups on a temporary program folder. RegisterWindows makes its three windows
 * itself and logs in through the session code, without a login window. StartupWindows only
 * prepares the state; start() then creates the program, and the methods that ask for its windows
 * or session need that call first. In both, the clock and the executable path are set before any
 * window receives the state.
 */
#include "support/windows_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "startup/login_window.h"
#include "startup/new_database_window.h"
#include "platform/text_codec.h"
#include "storage/database_file.h"
#include "storage/file.h"
#include "storage/school_list.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"

namespace testing_support {

RegisterWindows::RegisterWindows(bool withDataFolder)
{
    if (withDataFolder)
        ::mkdir((dir.path() + "data").c_str(), 0755);
    // The state keeps a pointer to the fixture's own clock, so a test can change the time later
    // through clock.value. The windows are declared after the clock, state and dialogs and are
    // therefore destroyed before them.
    state.clock = &clock;
    state.executablePath = dir.path() + "korvel";
    registerWindow = std::make_unique<RegisterWindow>(state, dialogs);
    formErrors = std::make_unique<FormErrorWindow>(registerWindow.get());
    busyWindow = std::make_unique<BusyWindow>();
    registerWindow->setAuxiliaryWindows(*formErrors, *busyWindow);
}

RegisterWindows::~RegisterWindows()
{
    // The members are destroyed only after this body, so both windows still exist here.
    formErrors->hide();
    busyWindow->hide();
}

void RegisterWindows::useDatabase(const std::string& name, bool asGuest)
{
    baza::DatabaseHeader header;
    baza::readHeader(state.dataDir() + name, header);
    const std::string password = baza::plainText(header.password);
    // Names a test gave the window before the login stand for a school list file that it did not write.
    const QStringList before = registerWindow->schools().names();
    // An existing list file is left alone, so one that the test wrote itself is not overwritten.
    if (!before.isEmpty() && !baza::pathExists(state.schoolListPath()))
        writeSchools(before);
    session::Place place{state.dataDir(), name, registerWindow->faultPlan()};
    // A guest's login is the file's password with a question mark added: "abc" becomes "abc?".
    session::Login login = session::RegisterSession::logIn(place, asGuest ? password + "?" : password);
    // A refused login is recorded as a failure and leaves the window's present session as it was.
    if (!login.session) {
        ADD_FAILURE() << "no login to " << name;
        return;
    }
    registerWindow->startSession(std::move(login.session));
}

std::string RegisterWindows::databaseFileName() const
{
    const session::RegisterSession* opened = registerWindow->session();
    // With no session the name is empty, and databasePath() is then just the data folder.
    return opened ? opened->place().databaseFileName : std::string();
}

bool RegisterWindows::fullAccess() const
{
    const session::RegisterSession* opened = registerWindow->session();
    return opened && !opened->isGuest();
}

void RegisterWindows::writeSchools(const QStringList& names) const
{
    std::vector<std::string> stored;
    for (const QString& name : names)
        stored.push_back(platform::toStored(name));
    RecordingNotices notices;
    if (!baza::saveSchools(state.schoolListPath(), stored, notices))
        ADD_FAILURE() << "the school list could not be written";
}

void RegisterWindows::useSchools(const QStringList& names)
{
    writeSchools(names);
    // An open register has its own list in memory, so it must read the file again after the write.
    if (session::RegisterSession* opened = registerWindow->session()) {
        opened->readSchools();
        return;
    }
    // The pages change the list of an open register: an empty one unless the test writes its own.
    if (!baza::pathExists(dataDir() + "2007.dbx"))
        writeDatabase(dataDir() + "2007.dbx", "", {});
    // The list file was written above, so this login finds it and does not write the window's
    // earlier names over it.
    useDatabase("2007.dbx");
}

StartupWindows::StartupWindows(bool withDataFolder)
{
    if (withDataFolder)
        ::mkdir((dir.path() + "data").c_str(), 0755);
    state.clock = &clock;
    state.executablePath = dir.path() + "korvel";
}

std::string StartupWindows::databaseFileName()
{
    const session::RegisterSession* opened = registerWindow().session();
    return opened ? opened->place().databaseFileName : std::string();
}

bool StartupWindows::fullAccess()
{
    const session::RegisterSession* opened = registerWindow().session();
    return opened && !opened->isGuest();
}

bool StartupWindows::mayCloseLogin()
{
    return loginWindow().mayClose();
}

void StartupWindows::start()
{
    // On a repeated call the new program is built before the old one is destroyed.
    program = std::make_unique<Program>(state, dialogs);
}

} // namespace testing_support
