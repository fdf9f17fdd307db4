/*
 * Checks the session helpers: an AppState's starting dates and paths, cutting a path at its last
 * separator, the year taken from a replaceable clock, and which folder entries count as databases.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "session/app_state.h"
#include "support/temp_dir.h"

using namespace testing_support;

TEST(AppState, StartValues)
{
    AppState state;
    EXPECT_EQ(state.minBirthDate, QDate(1980, 1, 1));
    EXPECT_EQ(state.minReceivedDate, QDate(2007, 1, 1));
    state.programDir = "/opt/k/";
    EXPECT_EQ(state.schoolListPath(), "/opt/k/data/szkoly.dbp");
}

TEST(AppState, LastPathPartAndProgramDir)
{
    EXPECT_EQ(lastPathPart("C:\\x\\y.exe", '\\'), "y.exe");
    EXPECT_EQ(lastPathPart("y.exe", '\\'), "y.exe");
    EXPECT_EQ(lastPathPart("C:\\x\\", '\\'), "");
    // The folder's name also starts with the program's name, so the cut must come at the last
    // separator and not at the first match.
    EXPECT_EQ(programDirOf("/home/a.exe.old/a.exe"), "/home/a.exe.old/");
    EXPECT_EQ(programDirOf("/opt/korvel/korvel"), "/opt/korvel/");
}

TEST(AppState, CurrentYearFollowsTheClock)
{
    struct FixedClock : platform::Clock
    {
        QDateTime now() const override { return QDateTime(QDate(2007, 12, 31), QTime(23, 59)); }
    } clock;
    AppState state;
    state.clock = &clock;
    EXPECT_EQ(currentYearText(state), "2007");
}

TEST(AppState, ListDatabasesSortedAnyCaseHiddenAndFoldersIncluded)
{
    TempDir dir;
    // Upper-case endings, hidden files and the folder made below count; .dbp, .dbx.bak and a bare
    // dbx do not.
    for (const char* name : {"2008.dbx", "2007.dbx", ".2006.dbx", "2005.DBX", "szkoly.dbp", "2009.dbx.bak", "dbx"})
        writeBytes(dir.file(name), "");
    ::mkdir(dir.file("2004.dbx").c_str(), 0755);
    EXPECT_EQ(listDatabases(dir.path()),
              (std::vector<std::string>{".2006.dbx", "2004.dbx", "2005.DBX", "2007.dbx", "2008.dbx"}));
    EXPECT_TRUE(listDatabases(dir.file("missing/")).empty());
    TempDir empty;
    EXPECT_TRUE(listDatabases(empty.path()).empty());
}
