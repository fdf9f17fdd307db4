/*
 * Drives the window that creates a year's database through simulated clicks and keys, starting
 * from the login window. The fixture pins the clock to 2009, starts the program on first use and
 * offers the steps to open the window, fill both password boxes and press the create button. The
 * tests then read the outcome from the recorded message boxes, from the files in the data folder
 * and from which windows are visible or enabled. Databases that must exist beforehand are written
 * before the program starts.
 */
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "register/register_window.h"
#include "startup/login_window.h"
#include "startup/new_database_window.h"
#include "support/db_fixture.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

class NewDatabaseTest : public ::testing::Test
{
protected:
    // The year of the clock, not of the machine, names the file.
    void SetUp() override { w.clock.value = QDateTime(QDate(2009, 6, 1), QTime(8, 0)); }

    // Starts the program only if no earlier call did, so a test can write its files first and can
    // reopen the window later without a second start.
    void openNewDatabaseWindow()
    {
        if (!w.program)
            w.start();
        QTest::mouseClick(control<QPushButton>(w.loginWindow(), "Button2"), Qt::LeftButton);
    }

    // Fills both boxes without submitting them, so a test can choose between the button, the
    // Return key and closing the window with text still typed in.
    void typePasswords(const QString& password, const QString& repeat)
    {
        retype(control<QLineEdit>(w.newDatabaseWindow(), "Edit2"), password);
        retype(control<QLineEdit>(w.newDatabaseWindow(), "Edit3"), repeat);
    }

    void create() { QTest::mouseClick(control<QPushButton>(w.newDatabaseWindow(), "Button1"), Qt::LeftButton); }

    QStringList listed() { return control<platform::ChoiceBox>(w.loginWindow(), "ComboBox1")->items(); }
    QString preselected() { return control<platform::ChoiceBox>(w.loginWindow(), "ComboBox1")->currentText(); }

    // Back on the login window, with the register window still waiting for a login.
    void expectBackAtLogin()
    {
        EXPECT_FALSE(w.newDatabaseWindow().isVisible());
        EXPECT_TRUE(w.loginWindow().isVisible());
        EXPECT_FALSE(w.registerWindow().isEnabled());
        // Coming back from the new database window does not count as a login: the login window
        // must still refuse to close.
        EXPECT_FALSE(w.mayCloseLogin());
    }

    // The year comes from the clock set in SetUp, 2009-06-01, so the expected name is 2009.dbx
    // whatever the day of the run.
    std::string newPath() { return w.dataDir() + "2009.dbx"; }

    StartupWindows w;
};

} // namespace

TEST_F(NewDatabaseTest, ArrowButtonSwapsTheLoginForTheNewDatabaseWindow)
{
    openNewDatabaseWindow();

    // The login and the new database window take turns: exactly one of them shows, and the
    // register stays disabled under both.
    EXPECT_FALSE(w.loginWindow().isVisible());
    EXPECT_TRUE(w.newDatabaseWindow().isVisible());
    EXPECT_FALSE(w.registerWindow().isEnabled());
    EXPECT_FALSE(w.mayCloseLogin());
    EXPECT_EQ(w.newDatabaseWindow().windowTitle(), QStringLiteral("Nowa baza"));
    EXPECT_TRUE(w.newDatabaseWindow().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.newDatabaseWindow().windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(control<QGroupBox>(w.newDatabaseWindow(), "GroupBox1")->title(), QStringLiteral("Tworzenie nowej bazy"));
    auto* name = control<QLineEdit>(w.newDatabaseWindow(), "Edit1");
    EXPECT_EQ(name->text(), "2009");
    EXPECT_TRUE(name->isReadOnly());
    for (const char* box : {"Edit2", "Edit3"}) {
        auto* password = control<QLineEdit>(w.newDatabaseWindow(), box);
        EXPECT_EQ(password->maxLength(), 10) << box;
        EXPECT_EQ(password->echoMode(), QLineEdit::Password) << box;
        // styleHint() returns the mask character's code as a number, which is why it can be
        // compared with '*'.
        EXPECT_EQ(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password), '*');
    }
    auto* button = control<QPushButton>(w.newDatabaseWindow(), "Button1");
    EXPECT_EQ(button->text(), QStringLiteral("&Utwórz"));
    EXPECT_TRUE(button->isDefault());
    EXPECT_TRUE(w.dialogs.boxes.empty());
    // focusWidget() is null while no window of the application has the focus, so the wait has to
    // come before the focus check.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.newDatabaseWindow()));
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(w.newDatabaseWindow(), "Edit2"));
}

TEST_F(NewDatabaseTest, CreatesTheYearsDatabaseWhichTheLoginThenOffersAndOpens)
{
    // An older database in the list lets the test tell that the new file is added after it and
    // selected, rather than being the only choice.
    writeDatabase(w.dataDir() + "2007.dbx", "stare", {});
    openNewDatabaseWindow();
    typePasswords("nowe", "nowe");
    create();

    EXPECT_EQ(shown(w.dialogs), std::vector{box("information", "Utworzono nową bazę!")});
    // Only the size of the file without records is checked here; the login further down proves
    // that its content can be opened with the password.
    EXPECT_EQ(readBytes(newPath()).size(), 27u);
    expectBackAtLogin();
    EXPECT_EQ(listed(), QStringList({"2007.dbx", "2009.dbx"}));
    EXPECT_EQ(preselected(), "2009.dbx");

    // Drops the creation message, so that the next comparison covers only what the login shows.
    w.dialogs.clear();
    logIn(w.loginWindow(), "nowe");
    EXPECT_EQ(shown(w.dialogs), std::vector<std::string>());
    EXPECT_TRUE(w.fullAccess());
    EXPECT_EQ(w.databaseFileName(), "2009.dbx");
    EXPECT_EQ(w.registerWindow().lastNumberLabel()->text(), "0");
    EXPECT_TRUE(w.registerWindow().isEnabled());
}

TEST_F(NewDatabaseTest, EnterInTheRepeatBoxCreatesTheDatabase)
{
    openNewDatabaseWindow();
    typePasswords("nowe", "nowe");
    // Return in the repeat box must do what the click in create() does. The file is checked
    // besides the message, since a message alone would not prove that anything was written.
    QTest::keyClick(control<QLineEdit>(w.newDatabaseWindow(), "Edit3"), Qt::Key_Return);
    EXPECT_EQ(shown(w.dialogs), std::vector{box("information", "Utworzono nową bazę!")});
    EXPECT_TRUE(fileExists(newPath()));
}

TEST_F(NewDatabaseTest, BothBoxesEmptyCreateADatabaseWithAnEmptyPassword)
{
    openNewDatabaseWindow();
    // Neither box is touched, so two empty texts count as matching passwords, and the login with
    // an empty password then gives full access.
    create();
    EXPECT_EQ(shown(w.dialogs), std::vector{box("information", "Utworzono nową bazę!")});
    expectBackAtLogin();
    w.dialogs.clear();
    logIn(w.loginWindow(), "");
    EXPECT_EQ(shown(w.dialogs), std::vector<std::string>());
    EXPECT_TRUE(w.fullAccess());
}

TEST_F(NewDatabaseTest, ExistingYearIsReportedAndLeftAsItWas)
{
    writeDatabase(newPath(), "pierwsze", {makeRecord("ADAM", "NOWAK", "2000-01-01", "SP 1", "1")}, "1");
    // Kept for a comparison byte by byte, so that rewriting the same record under the new password
    // "drugie" would fail the test.
    const std::string before = readBytes(newPath());
    openNewDatabaseWindow();
    typePasswords("drugie", "drugie");
    create();

    EXPECT_EQ(shown(w.dialogs), std::vector{box("information", "Baza \"2009.dbx\" już istnieje!")});
    EXPECT_EQ(readBytes(newPath()), before);
    // An existing year ends like a successful creation, with the login offering the file, whereas
    // differing passwords keep the window open.
    expectBackAtLogin();
    EXPECT_EQ(preselected(), "2009.dbx");
}

TEST_F(NewDatabaseTest, DifferentPasswordsAreRefused)
{
    // The pairs cover another word, a difference in case only, either box empty, and a longer
    // repeat: "nowe" and "nowe1" differ only after the fourth character, so comparing just the
    // common start would miss it.
    const std::pair<QString, QString> cases[] = {
        {"nowe", "stare"}, {"nowe", "NOWE"}, {"nowe", ""}, {"", "nowe"}, {"nowe", "nowe1"}};
    // Opened once for all pairs, because a refusal leaves the window up and the next pair is typed
    // over the last one.
    openNewDatabaseWindow();
    for (const auto& [password, repeat] : cases) {
        SCOPED_TRACE(password.toStdString() + " / " + repeat.toStdString());
        w.dialogs.clear();
        typePasswords(password, repeat);
        create();
        EXPECT_EQ(shown(w.dialogs), std::vector{box("information", "Oba pola hasła muszą się ze sobą zgadzać!")});
        EXPECT_TRUE(w.newDatabaseWindow().isVisible());
        EXPECT_FALSE(w.loginWindow().isVisible());
        // The whole folder is compared with an empty list, so a leftover under any name would be
        // noticed too.
        EXPECT_EQ(folderEntries(w.dataDir()), std::vector<std::string>());
    }
}

TEST_F(NewDatabaseTest, MissingDataFolderIsAnErrorAndTheWindowStays)
{
    // With false there is no data folder. This object takes the place of the fixture's own, which
    // is never started here, so the steps are written out and only the clock value is borrowed.
    StartupWindows noData(false);
    noData.clock.value = w.clock.value;
    noData.start();
    QTest::mouseClick(control<QPushButton>(noData.loginWindow(), "Button2"), Qt::LeftButton);
    retype(control<QLineEdit>(noData.newDatabaseWindow(), "Edit2"), "nowe");
    retype(control<QLineEdit>(noData.newDatabaseWindow(), "Edit3"), "nowe");
    QTest::mouseClick(control<QPushButton>(noData.newDatabaseWindow(), "Button1"), Qt::LeftButton);

    EXPECT_EQ(shown(noData.dialogs), std::vector{box("error", "Błąd przy tworzeniu bazy!")});
    EXPECT_TRUE(noData.newDatabaseWindow().isVisible());
    EXPECT_FALSE(noData.loginWindow().isVisible());
    // A failed creation must not make the missing folder either.
    EXPECT_FALSE(fileExists(noData.dataDir()));
}

TEST_F(NewDatabaseTest, ClosingTheWindowReturnsToTheLoginWithoutCreating)
{
    writeDatabase(w.dataDir() + "2007.dbx", "stare", {});
    openNewDatabaseWindow();
    typePasswords("nowe", "nowe");

    // close() returns true when the window accepts the request, unlike the login window at the end
    // of this test.
    EXPECT_TRUE(w.newDatabaseWindow().close());
    EXPECT_TRUE(w.dialogs.boxes.empty());
    EXPECT_FALSE(fileExists(newPath()));
    expectBackAtLogin();
    EXPECT_EQ(listed(), QStringList({"2007.dbx"}));

    // Escape closes it the same way, and the password boxes keep what was typed.
    openNewDatabaseWindow();
    EXPECT_EQ(control<QLineEdit>(w.newDatabaseWindow(), "Edit2")->text(), "nowe");
    QTest::keyClick(control<QLineEdit>(w.newDatabaseWindow(), "Edit2"), Qt::Key_Escape);
    EXPECT_FALSE(fileExists(newPath()));
    expectBackAtLogin();

    // The login window still refuses to close after the round trip.
    EXPECT_FALSE(w.loginWindow().close());
    EXPECT_TRUE(w.loginWindow().isVisible());
}
