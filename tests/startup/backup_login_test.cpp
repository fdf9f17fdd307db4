#include <QDate>
#include <filesystem>
#include <gtest/gtest.h>

#include "register/tform1.h"
#include "report/backup.h"
#include "startup/tform3.h"
#include "support/db_fixture.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

class BackupLoginTest : public ::testing::Test
{
protected:
    BackupLoginTest()
    {
        writeDatabase(w.dataDir() + "2007.dbx", "tajne", {makeRecord("ADAM", "NOWAK", "2001-01-01", "SP1", "1")});
        writeBytes(w.dataDir() + "szkoly.dbp", "");
    }
    std::string today() const { return report::backupFolder(w.dataDir(), w.clock.value.date()); }

    StartupWindows w;
};

} // namespace

TEST_F(BackupLoginTest, TheDaysFirstLoginWithThePasswordCopiesTheDataFiles)
{
    w.start();
    logIn(w.form3(), "tajne");
    EXPECT_TRUE(w.state.fullAccess);
    EXPECT_TRUE(w.dialogs.boxes.empty());
    EXPECT_EQ(folderEntries(today()), (std::vector<std::string>{"2007.dbx", "szkoly.dbp"}));
    EXPECT_EQ(readBytes(today() + "2007.dbx"), readBytes(w.dataDir() + "2007.dbx"));
}

TEST_F(BackupLoginTest, AGuestMakesNoCopy)
{
    w.dialogs.answer(true);
    w.start();
    logIn(w.form3(), "zle");
    EXPECT_FALSE(w.form3().isVisible());
    EXPECT_FALSE(w.state.fullAccess);
    EXPECT_FALSE(fileExists(w.dataDir() + "kopie"));
}

TEST_F(BackupLoginTest, AFailedCopyWarnsAndTheWorkGoesOn)
{
    // The folder of copies cannot be made: a file holds its name.
    writeBytes(w.dataDir() + "kopie", "");
    const std::string database = readBytes(w.dataDir() + "2007.dbx");
    w.start();
    logIn(w.form3(), "tajne");
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(w.dialogs.boxes[0].kind, "warning");
    EXPECT_TRUE(w.dialogs.boxes[0].text.startsWith(QStringLiteral("Nie udało się zrobić dzisiejszej kopii zapasowej")));
    EXPECT_FALSE(w.form3().isVisible());
    EXPECT_TRUE(w.form1().isEnabled());
    EXPECT_TRUE(w.state.fullAccess);
    EXPECT_EQ(readBytes(w.dataDir() + "2007.dbx"), database);
}
