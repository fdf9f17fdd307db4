#include "support/windows_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "startup/tform3.h"
#include "startup/tform4.h"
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
    form1 = std::make_unique<TForm1>(state, dialogs);
    form2 = std::make_unique<TForm2>(form1.get());
    form5 = std::make_unique<TForm5>();
    form1->setAuxiliaryWindows(*form2, *form5);
}

RegisterWindows::~RegisterWindows()
{
    form2->hide();
    form5->hide();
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
    form1->schools().setNames(names);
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
