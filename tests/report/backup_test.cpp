/*
 * Checks the daily copies that report::backUpToday makes of a database and the school list, in one
 * folder per day under kopie/. The fixture writes both files to a temporary folder; each test then
 * changes the files or the older copies, calls backUpToday with a given date and compares folder
 * entries and bytes. An empty string from the call means success, any other text is the warning
 * for the user.
 */
#include <QDate>
#include <filesystem>
#include <gtest/gtest.h>

#include "report/backup.h"
#include "session/app_state.h"
#include "support/db_fixture.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {

struct BackupTest : ::testing::Test
{
    BackupTest()
    {
        std::filesystem::create_directory(dataDir);
        writeDatabase(dataDir + "2007.dbx", "tajne", {makeRecord("ADAM", "NOWAK", "2001-01-01", "SP1", "1")});
        writeBytes(dataDir + "szkoly.dbp", "lista szkol\r\n");
    }
    // The tests append file names directly to this, so they rely on the folder's path ending in a
    // slash.
    std::string day(const QDate& date) const { return report::backupFolder(dataDir, date); }
    // Makes `count` days in a row, the first included: 30 from 2026-11-15 end on 2026-12-14, the
    // day before `today`. Their text differs from any real database.
    void makeOldDays(const QDate& first, int count)
    {
        for (int i = 0; i < count; ++i) {
            std::filesystem::create_directories(day(first.addDays(i)));
            writeBytes(day(first.addDays(i)) + "2007.dbx", "stara kopia");
        }
    }
    std::vector<std::string> days() const { return folderEntries(dataDir + "kopie/"); }

    TempDir dir;
    // Reads `dir`, so it must stay declared after it: members are initialized in the order of
    // declaration.
    std::string dataDir = dir.path() + "data/";
    QDate today{2026, 12, 15};
};

} // namespace

TEST_F(BackupTest, FirstLoginOfTheDayCopiesBothFilesByteForByte)
{
    EXPECT_EQ(report::backUpToday(dataDir, "2007.dbx", today), QString());
    EXPECT_EQ(folderEntries(day(today)), (std::vector<std::string>{"2007.dbx", "szkoly.dbp"}));
    EXPECT_EQ(readBytes(day(today) + "2007.dbx"), readBytes(dataDir + "2007.dbx"));
    EXPECT_EQ(readBytes(day(today) + "szkoly.dbp"), readBytes(dataDir + "szkoly.dbp"));
    // The folder of copies is never offered as a database.
    EXPECT_EQ(listDatabases(dataDir), std::vector<std::string>{"2007.dbx"});
}

TEST_F(BackupTest, OneCopyPerDayAndDatabase)
{
    const std::string first = readBytes(dataDir + "2007.dbx");
    ASSERT_EQ(report::backUpToday(dataDir, "2007.dbx", today), QString());
    // The database now differs from its copy, so a second copy on the same day would show in the
    // bytes.
    writeDatabase(dataDir + "2007.dbx", "tajne", {});
    writeDatabase(dataDir + "2008.dbx", "tajne", {});
    EXPECT_EQ(report::backUpToday(dataDir, "2007.dbx", today), QString());
    EXPECT_EQ(readBytes(day(today) + "2007.dbx"), first);
    // Another database logged in to the same day gets its own copy.
    EXPECT_EQ(report::backUpToday(dataDir, "2008.dbx", today), QString());
    EXPECT_EQ(folderEntries(day(today)), (std::vector<std::string>{"2007.dbx", "2008.dbx", "szkoly.dbp"}));
    EXPECT_EQ(report::backUpToday(dataDir, "2007.dbx", today.addDays(1)), QString());
    EXPECT_EQ(readBytes(day(today.addDays(1)) + "2007.dbx"), readBytes(dataDir + "2007.dbx"));
    EXPECT_EQ(days().size(), 2u);
}

TEST_F(BackupTest, TheThirtyFirstDayRemovesTheOldestOnly)
{
    // Thirty old days and today make 31, one more than is kept.
    makeOldDays(today.addDays(-30), 30);
    std::filesystem::create_directories(dataDir + "kopie/moje");
    writeBytes(dataDir + "kopie/notatka.txt", "x");
    EXPECT_EQ(report::backUpToday(dataDir, "2007.dbx", today), QString());
    const std::vector<std::string> kept = days();
    // The 2 are moje and notatka.txt, which are no days and must neither be removed nor count
    // towards the thirty.
    EXPECT_EQ(kept.size(), 30u + 2u);
    // The first name is the oldest day because yyyy-MM-dd sorts by date and digits come before
    // letters. Of the days from 2026-11-15 on, the 15th is gone and the 16th leads.
    EXPECT_EQ(kept.front(), today.addDays(-29).toString("yyyy-MM-dd").toStdString());
    EXPECT_TRUE(fileExists(day(today) + "2007.dbx"));
    EXPECT_TRUE(fileExists(dataDir + "kopie/moje"));
    EXPECT_TRUE(fileExists(dataDir + "kopie/notatka.txt"));
}

TEST_F(BackupTest, NoSchoolListIsNoFailure)
{
    std::filesystem::remove(dataDir + "szkoly.dbp");
    EXPECT_EQ(report::backUpToday(dataDir, "2007.dbx", today), QString());
    EXPECT_EQ(folderEntries(day(today)), std::vector<std::string>{"2007.dbx"});
}

TEST_F(BackupTest, FailingCopyWarnsAndLosesNothing)
{
    const std::string database = readBytes(dataDir + "2007.dbx");
    struct Fault
    {
        const char* what;
        std::function<void(BackupTest&)> make;
    };
    const std::vector<Fault> faults = {
        {"the folder of copies is a file", [](BackupTest& t) { writeBytes(t.dataDir + "kopie", "plik"); }},
        {"the copy's place is taken by a folder",
         [](BackupTest& t) {
             // With thirty old days present, a removal that ran in spite of the failed copy would
             // lose one of them, and the comparison of days below would show it.
             t.makeOldDays(t.today.addDays(-30), 30);
             // The x inside keeps the folder from being empty, so a plain remove cannot clear it
             // out of the way.
             std::filesystem::create_directories(t.day(t.today) + "2007.dbx.part/x");
         }},
    };
    for (const Fault& fault : faults) {
        // Each fault starts without kopie; the file left by the first would otherwise stop the
        // second from making its folders.
        std::filesystem::remove_all(dataDir + "kopie");
        fault.make(*this);
        // Empty for the first fault, where there is no folder to list, and the last check is then
        // skipped. The second gives 31 entries, as the fault itself makes today's folder.
        const std::vector<std::string> before = fileExists(dataDir + "kopie/") ? days() : std::vector<std::string>{};
        const QString warning = report::backUpToday(dataDir, "2007.dbx", today);
        EXPECT_TRUE(warning.startsWith(QStringLiteral("Nie udało się zrobić dzisiejszej kopii zapasowej")))
            << fault.what;
        EXPECT_TRUE(warning.contains(QStringLiteral("można dalej pracować"))) << fault.what;
        EXPECT_EQ(readBytes(dataDir + "2007.dbx"), database) << fault.what;
        EXPECT_FALSE(fileExists(day(today) + "2007.dbx")) << fault.what;
        if (!before.empty()) {
            EXPECT_EQ(days(), before) << fault.what;
        }
    }
}
