#include "support/windows_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "startup/login_window.h"
#include "startup/new_database_window.h"
#include "platform/text_codec.h"
#include "storage/database_file.h"
#include "storage/school_list.h"
#include "support/recording_notices.h"

namespace testing_support {

RegisterWindows::RegisterWindows(bool withDataFolder)
{
    if (withDataFolder)
        ::mkdir((dir.path() + "data").c_str(), 0755);
    state.clock = &clock;
    state.executablePath = dir.path() + "korvel";
    registerWindow = std::make_unique<RegisterWindow>(state, dialogs);
    formErrors = std::make_unique<FormErrorWindow>(registerWindow.get());
    busyWindow = std::make_unique<BusyWindow>();
    registerWindow->setAuxiliaryWindows(*formErrors, *busyWindow);
}

RegisterWindows::~RegisterWindows()
{
    formErrors->hide();
    busyWindow->hide();
}

void RegisterWindows::useDatabase(const std::string& name)
{
    // As a login with the right password leaves it.
    state.databaseFileName = name;
    state.fullAccess = true;
    baza::readHeader(state.databasePath(), state.header);
}

void RegisterWindows::useSchools(const QStringList& names)
{
    std::vector<std::string> stored;
    for (const QString& name : names)
        stored.push_back(platform::toStored(name));
    RecordingNotices notices;
    if (!baza::saveSchools(state.schoolListPath(), stored, notices))
        ADD_FAILURE() << "the school list could not be written";
    registerWindow->schools().setNames(names);
}

StartupWindows::StartupWindows(bool withDataFolder)
{
    if (withDataFolder)
        ::mkdir((dir.path() + "data").c_str(), 0755);
    state.clock = &clock;
    state.executablePath = dir.path() + "korvel";
}

void StartupWindows::start()
{
    program = std::make_unique<Program>(state, dialogs);
}

} // namespace testing_support
