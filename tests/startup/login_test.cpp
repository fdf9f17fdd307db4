/*
 * Logs in through the login window's own controls against data folders prepared in different
 * states, then checks the boxes shown and what became of the windows. The database files are put
 * in place before start(), since the windows offer what they find there. Two shared checks
 * describe the usual ends, a login that stays and one that opens the register in full, and the
 * tests add what is particular to their case. Where a test runs through several folders, it builds
 * a new set of windows for each, so that nothing carries over.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <functional>
#include <memory>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/text_codec.h"
#include "platform/controls.h"
#include "register/list_page.h"
#include "register/school_page.h"
#include "register/register_window.h"
#include "register/busy_window.h"
#include "startup/login_window.h"
#include "startup/new_database_window.h"
#include "storage/database_file.h"
#include "storage/school_list.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"
#include "session/storage_texts.h"

using namespace testing_support;

namespace {

// Supplies the prepared files and the two shared checks. expectFullLogin() knows the names and the
// last number that writeRegister() stores, so the two have to be changed together.
class LoginTest : public ::testing::Test
{
protected:
    std::string databasePath(const std::string& name = "2007.dbx") { return w.dataDir() + name; }

    // Three applications, stored in an order other than the list's.
    void writeRegister(const std::string& name = "2007.dbx", const std::string& password = "tajne")
    {
        // The header's last number is 42 although the records end at 3. The label can therefore
        // show 42 only by reading the header, not by counting or searching the records. Names with
        // Polish letters are converted first, because records hold the stored form.
        writeDatabase(databasePath(name), password,
                      {makeRecord("ZOFIA", "NOWAK", "2000-01-01", "SP 1", "1"),
                       makeRecord("ADAM", "KOWALSKI", "2001-02-02", "SP 2", "2"),
                       makeRecord(platform::toStored(QStringLiteral("ŁUCJA")),
                                  platform::toStored(QStringLiteral("WIŚNIEWSKA")), "2002-03-03", "SP 1", "3")},
                      "42");
    }

    // Takes the names in their stored form; plain letters and digits may be passed as they are. A
    // failed save ends only this helper, with the failure recorded.
    void writeSchools(const std::vector<std::string>& names)
    {
        RecordingNotices notices;
        ASSERT_TRUE(baza::saveSchools(w.dataDir() + "szkoly.dbp", names, notices));
    }

    // Column 0 of the list's model in the order shown; it is empty as long as no register has been
    // loaded.
    QStringList firstNames()
    {
        QStringList names;
        const auto* model = w.registerWindow().listPage().model();
        for (int i = 0; i < model->rowCount(); ++i)
            names.append(model->row(i)[0]);
        return names;
    }

    QString baseLabel() { return w.registerWindow().listPage().baseLabel()->text(); }
    QString lastNumberLabel() { return w.registerWindow().lastNumberLabel()->text(); }

    // The login window still waits, and nothing on the register window has opened.
    void expectLoginStays()
    {
        // The last-number label is left to the callers, because it depends on how far the login
        // came: "xxx" after a wrong password, "42" when only the school list failed.
        EXPECT_TRUE(w.loginWindow().isVisible());
        EXPECT_FALSE(w.registerWindow().isEnabled());
        EXPECT_FALSE(w.busyWindow().isVisible());
        EXPECT_FALSE(w.mayCloseLogin());
        EXPECT_FALSE(w.fullAccess());
        EXPECT_EQ(firstNames(), QStringList());
        EXPECT_EQ(baseLabel(), "");
    }

    // A login that succeeded with the password: the register window is open with everything filled.
    void expectFullLogin(const std::string& name = "2007.dbx")
    {
        EXPECT_FALSE(w.loginWindow().isVisible());
        EXPECT_TRUE(w.registerWindow().isEnabled());
        EXPECT_FALSE(w.busyWindow().isVisible());
        EXPECT_TRUE(w.mayCloseLogin());
        EXPECT_TRUE(w.fullAccess());
        EXPECT_EQ(w.databaseFileName(), name);
        EXPECT_EQ(firstNames(), QStringList({"ADAM", "ŁUCJA", "ZOFIA"}));
        // The path is put together from the temporary folder here, so the label is compared with
        // the full path and not just with the file's name.
        EXPECT_EQ(baseLabel(), QStringLiteral("Baza : ") + QString::fromStdString(w.dir.path() + "data/" + name));
        EXPECT_EQ(lastNumberLabel(), "42");
        // Full access starts on the add page, while a guest starts on the search page.
        EXPECT_EQ(w.registerWindow().activePage(), RegisterWindow::AddTab);
        // isHidden() is asked instead of isVisible(), which would also be false for a group whose
        // page is merely not in front. Group 4 is not looked at; the guest test hides these same
        // four.
        for (const int number : {1, 2, 3, 5})
            EXPECT_FALSE(w.registerWindow().groupBox(number)->isHidden()) << number;
    }

    StartupWindows w;
};

} // namespace

// The message about the missing file comes even though a password was typed: there is no header to
// compare it with.
TEST_F(LoginTest, WithNoDatabaseTheUserIsToldToCreateOne)
{
    w.start();
    EXPECT_EQ(control<platform::ChoiceBox>(w.loginWindow(), "ComboBox1")->currentIndex(), -1);
    logIn(w.loginWindow(), "tajne");
    EXPECT_EQ(shown(w.dialogs), std::vector{box("information", "Nie istnieje żaden plik bazy. Utwórz nową bazę!")});
    expectLoginStays();
}

// A school list that does not exist yet is no error: no box appears and the list is simply empty.
// The count label says 3, the number of records, and not the header's 42.
TEST_F(LoginTest, RightPasswordOpensTheRegisterWithoutASchoolList)
{
    writeRegister();
    w.start();
    logIn(w.loginWindow(), "tajne");
    EXPECT_EQ(shown(w.dialogs), std::vector<std::string>());
    expectFullLogin();
    EXPECT_EQ(w.registerWindow().schools().names(), QStringList());
    EXPECT_EQ(w.registerWindow().findChild<QLabel*>("Label25")->text(), "3");
}

TEST_F(LoginTest, RightPasswordLoadsTheSchoolList)
{
    writeRegister();
    // Written out of order on purpose; the names have to be in alphabetical order by the time the
    // register holds them.
    writeSchools({platform::toStored("SP 2"), platform::toStored("Gimnazjum w Łodzi"), platform::toStored("SP 1")});
    w.start();
    logIn(w.loginWindow(), "tajne");
    EXPECT_EQ(shown(w.dialogs), std::vector<std::string>());
    expectFullLogin();
    EXPECT_EQ(w.registerWindow().schools().names(), QStringList({"Gimnazjum w Łodzi", "SP 1", "SP 2"}));
}

TEST_F(LoginTest, EnterInThePasswordBoxLogsInAndTheKeyboardGoesOnInTheRegister)
{
    writeRegister();
    w.start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.loginWindow()));
    auto* password = control<QLineEdit>(w.loginWindow(), "Edit1");
    retype(password, "tajne");
    QTest::keyClick(password, Qt::Key_Return);
    expectFullLogin();
    // The activation arrives from the window system some time after the login returns, so it is
    // waited for.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w.registerWindow()));
}

// An empty password is compared like any other; an empty box is not refused in itself. Against the
// password "tajne" the same empty box is wrong, as a later test checks.
TEST_F(LoginTest, EmptyPasswordOfTheDatabaseAcceptsAnEmptyBox)
{
    writeRegister("2007.dbx", "");
    w.start();
    logIn(w.loginWindow(), "");
    expectFullLogin();
}

TEST_F(LoginTest, TheChosenDatabaseIsOpenedNotJustTheLast)
{
    writeRegister("2006.dbx", "stare");
    // The newer database has another password and no records. Opening it by mistake would fail on
    // the password, and its list could not show the three names.
    writeDatabase(databasePath("2007.dbx"), "nowe", {});
    w.start();
    auto* databases = control<platform::ChoiceBox>(w.loginWindow(), "ComboBox1");
    EXPECT_EQ(databases->currentText(), "2007.dbx");
    databases->setFocus();
    // 2007.dbx is chosen at the start and 2006.dbx stands above it, so one Up is enough.
    QTest::keyClick(databases, Qt::Key_Up);
    EXPECT_EQ(databases->currentText(), "2006.dbx");
    logIn(w.loginWindow(), "stare");
    expectFullLogin("2006.dbx");
}

// Three ways in which no full header can be read. Each has to end in one error box naming the
// file, with the login still open for another try.
TEST_F(LoginTest, UnreadableDatabaseShowsTheReadErrorAndTheLoginStays)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string& path)> make;
    };
    const Case cases[] = {
        {"file shorter than a header", [](const std::string& path) { writeBytes(path, std::string(26, 'k')); }},
        {"empty file", [](const std::string& path) { writeBytes(path, ""); }},
        {"folder named like a database", [](const std::string& path) { ::mkdir(path.c_str(), 0755); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartupWindows fresh;
        c.make(fresh.dataDir() + "2007.dbx");
        fresh.start();
        // Starts as true, so the check below fails as well if the callback never ran.
        bool busyWhileReporting = true;
        // Looks at the busy window at the moment the box is shown. After the login has returned it
        // is hidden in any case, which would say nothing about whether it covered the error.
        fresh.dialogs.onBox([&](const Box&) { busyWhileReporting = fresh.busyWindow().isVisible(); });

        logIn(fresh.loginWindow(), "tajne");

        ASSERT_EQ(fresh.dialogs.boxes.size(), 1u);
        EXPECT_EQ(fresh.dialogs.boxes[0].kind, "error");
        // Only the path is required in the text, so the three cases may give different reasons.
        EXPECT_TRUE(fresh.dialogs.boxes[0].text.contains(QString::fromStdString(fresh.dataDir() + "2007.dbx")))
            << fresh.dialogs.boxes[0].text.toStdString();
        EXPECT_FALSE(busyWhileReporting);
        EXPECT_FALSE(fresh.busyWindow().isVisible());
        EXPECT_TRUE(fresh.loginWindow().isVisible());
        EXPECT_FALSE(fresh.registerWindow().isEnabled());
        EXPECT_FALSE(fresh.mayCloseLogin());
        // No session is left behind, so a later login starts from nothing.
        EXPECT_EQ(fresh.registerWindow().session(), nullptr);
    }
}

TEST_F(LoginTest, DamagedHeaderIsReported)
{
    // Offsets in the header: the magic's first letter, the version's first digit, the magic's length.
    for (const std::size_t offset : {1u, 7u, 0u}) {
        SCOPED_TRACE(offset);
        StartupWindows fresh;
        const std::string path = fresh.dataDir() + "2007.dbx";
        writeDatabase(path, "tajne", {});
        std::string bytes = readBytes(path);
        // Flipping one bit always changes the byte and never the file's length: a letter changes
        // its case, and a digit such as '1' (0x31) becomes 0x11, which is no digit. The header can
        // still be read in full, so its content has to be what is refused.
        bytes[offset] = static_cast<char>(bytes[offset] ^ 0x20);
        writeBytes(path, bytes);
        fresh.start();

        logIn(fresh.loginWindow(), "tajne");

        EXPECT_EQ(shown(fresh.dialogs), std::vector{box("error", "Plik bazy jest uszkodzony!")});
        EXPECT_TRUE(fresh.loginWindow().isVisible());
        EXPECT_FALSE(fresh.busyWindow().isVisible());
        EXPECT_FALSE(fresh.mayCloseLogin());
    }
}

TEST_F(LoginTest, WrongPasswordAnsweredNoKeepsTheLoginThenTheRightOneWorks)
{
    writeRegister();
    w.start();
    const QString question = QStringLiteral("Podałeś złe hasło! Chcesz zacząć pracę jako GOŚĆ?");
    // A different word, a difference in letter case only, a prefix and an empty box are all wrong.
    for (const QString& wrong : {QStringLiteral("zle"), QStringLiteral("TAJNE"), QStringLiteral("tajn"), QString()}) {
        SCOPED_TRACE(wrong.toStdString());
        // Only the box of this attempt is to be compared, so those of the attempts before are
        // dropped.
        w.dialogs.clear();
        w.dialogs.answer(false);
        logIn(w.loginWindow(), wrong);
        EXPECT_EQ(shown(w.dialogs), std::vector{box("question", question)});
        expectLoginStays();
        // The password box is not cleared.
        EXPECT_EQ(control<QLineEdit>(w.loginWindow(), "Edit1")->text(), wrong);
        // The header has been read by now to compare the password, but its last number is not
        // shown to someone who has not been let in.
        EXPECT_EQ(lastNumberLabel(), "xxx");
    }
    w.dialogs.clear();
    // The same windows are used after four refusals, so this also shows that the earlier attempts
    // leave nothing that blocks the right password.
    logIn(w.loginWindow(), "tajne");
    EXPECT_EQ(shown(w.dialogs), std::vector<std::string>());
    expectFullLogin();
}

TEST_F(LoginTest, WrongPasswordAnsweredYesOpensTheRegisterForAGuest)
{
    writeRegister();
    // The list is there to be read, so the empty list of schools expected below means it was not
    // loaded for a guest, not that it was missing.
    writeSchools({"SP 1"});
    w.start();
    bool busyDuringQuestion = false;
    w.dialogs.onBox([&](const Box&) { busyDuringQuestion = w.busyWindow().isVisible(); });
    w.dialogs.answer(true);

    logIn(w.loginWindow(), "zle");

    EXPECT_EQ(shown(w.dialogs),
              std::vector{box("question", QStringLiteral("Podałeś złe hasło! Chcesz zacząć pracę jako GOŚĆ?"))});
    // The question is put while the busy window is still up, unlike a read error, before which the
    // busy window is hidden.
    EXPECT_TRUE(busyDuringQuestion);
    EXPECT_FALSE(w.busyWindow().isVisible());
    EXPECT_FALSE(w.loginWindow().isVisible());
    EXPECT_TRUE(w.registerWindow().isEnabled());
    EXPECT_TRUE(w.mayCloseLogin());
    EXPECT_FALSE(w.fullAccess());
    EXPECT_EQ(w.databaseFileName(), "2007.dbx");
    EXPECT_EQ(w.registerWindow().activePage(), RegisterWindow::SearchTab);
    EXPECT_EQ(w.registerWindow().pressedSideButton(), RegisterWindow::SearchTab);
    EXPECT_TRUE(w.registerWindow().windowTitle().endsWith(QStringLiteral(" – tryb gościa")));
    for (const int number : {1, 2, 3, 5}) {
        // Both states are checked, since a hidden group does not report itself as disabled unless
        // it was also switched off.
        EXPECT_TRUE(w.registerWindow().groupBox(number)->isHidden()) << number;
        EXPECT_FALSE(w.registerWindow().groupBox(number)->isEnabled()) << number;
    }
    EXPECT_EQ(firstNames(), QStringList());
    EXPECT_EQ(baseLabel(), "");
    EXPECT_EQ(lastNumberLabel(), "xxx");
    EXPECT_EQ(w.registerWindow().schools().names(), QStringList());
}

// Another PC saving the school list through the whole login: the login goes on, and the list is read the next time
// it is needed (a school box entered, the school page shown) instead of staying empty for the session.
TEST_F(LoginTest, SchoolListBusyAtLoginIsReadWhenNextNeeded)
{
    writeRegister();
    writeSchools({"SP 1", "SP 2"});
    // The lock is held on a file of its own, separate from the list. It lives behind a pointer so
    // that reset() can close it halfway through the test, as if the other PC had finished.
    auto otherPc = std::make_unique<baza::File>(baza::schoolLockPath(w.dataDir() + "szkoly.dbp"), nullptr);
    ASSERT_TRUE(otherPc->open(baza::File::Mode::ReadWrite));
    ASSERT_EQ(otherPc->lock(baza::LockKind::Exclusive, 0), baza::LockResult::Held);
    w.start();
    logIn(w.loginWindow(), "tajne");
    // The day's copy of the list meets the same lock and says so after it.
    ASSERT_FALSE(w.dialogs.boxes.empty());
    // Only the first box is compared, because the daily copy may add its own after it.
    EXPECT_EQ(shown(w.dialogs).front(), box("warning", storage_texts::wording(baza::Note(baza::Problem::SchoolsBusy))));
    expectFullLogin();
    EXPECT_EQ(w.registerWindow().schools().names(), QStringList());

    otherPc.reset();
    w.dialogs.clear();
    // The school page is where the list is needed next here.
    w.registerWindow().setActivePage(RegisterWindow::SchoolTab);
    // Lets work that the page change may have queued run before the list box is read.
    QApplication::processEvents();
    EXPECT_EQ(control<QListWidget>(w.registerWindow(), "ListBox1")->count(), 2);
    EXPECT_EQ(w.registerWindow().schools().names(), (QStringList{"SP 1", "SP 2"}));
    EXPECT_EQ(shown(w.dialogs), std::vector<std::string>());
}

TEST_F(LoginTest, SchoolListThatFailsToReadEndsTheProgramAfterTheLogin)
{
    writeRegister();
    writeSchools({"SP 1", "SP 2"});
    // The file steps of the header read come first; the school list's open succeeds and its next step fails.
    baza::FaultPlan counting;
    baza::DatabaseHeader header;
    // Run once without a fault, only to learn how many file steps the header read takes. It must
    // read the same file the login will open.
    baza::readHeader(databasePath(), header, &counting);
    // If the header read took 3 steps, step 4 would be the opening of the school list and step 5
    // the one that fails. Counting first keeps the test right when the header read gains or loses
    // a step.
    baza::FaultPlan faults{counting.steps + 2};
    w.start();
    // Set after start(), so that file steps made while starting do not use up the count.
    w.registerWindow().setFaultPlan(&faults);
    QSignalSpy closed(&w.registerWindow(), &RegisterWindow::closed);

    logIn(w.loginWindow(), "tajne");

    // The warning about the file comes first, then the message about the list, after which the
    // window closes.
    EXPECT_EQ(shown(w.dialogs), (std::vector{box("warning", "Błąd zapisu/odczytu!"),
                                             box("information", "Wystąpił błąd przy otwieraniu listy szkół!")}));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(w.registerWindow().isVisible());
    EXPECT_FALSE(w.loginWindow().isVisible());
    EXPECT_FALSE(w.busyWindow().isVisible());
    // The rest of the login still ran before the program ends.
    EXPECT_TRUE(w.fullAccess());
    EXPECT_EQ(firstNames(), QStringList({"ADAM", "ŁUCJA", "ZOFIA"}));
    EXPECT_EQ(baseLabel(), QStringLiteral("Baza : ") + QString::fromStdString(databasePath()));
}

// Unlike a failed read, a failed open does not close the program: the login stays, and the user
// can try again.
TEST_F(LoginTest, SchoolListThatCannotBeOpenedEndsTheLoginStep)
{
    writeRegister();
    // A folder in the list file's place cannot be opened as a file.
    ::mkdir((w.dataDir() + "szkoly.dbp").c_str(), 0755);
    w.start();
    QSignalSpy closed(&w.registerWindow(), &RegisterWindow::closed);

    logIn(w.loginWindow(), "tajne");

    ASSERT_EQ(w.dialogs.boxes.size(), 2u);
    EXPECT_EQ(shown(w.dialogs)[0], box("warning", "Błąd zapisu/odczytu!"));
    EXPECT_EQ(w.dialogs.boxes[1].kind, "error");
    EXPECT_TRUE(w.dialogs.boxes[1].text.contains("szkoly.dbp")) << w.dialogs.boxes[1].text.toStdString();
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(w.registerWindow().isVisible());
    expectLoginStays();
    // The header's last number is already on the label, which shows that the school list is opened
    // after the header was read and the password accepted.
    EXPECT_EQ(lastNumberLabel(), "42");
}

TEST_F(LoginTest, AfterALoginTheFirstBoxOfThePageShownHasTheFocus)
{
    for (const bool guest : {false, true}) {
        SCOPED_TRACE(guest ? "guest" : "full access");
        StartupWindows fresh;
        writeDatabase(fresh.dataDir() + "2007.dbx", "tajne", {});
        fresh.start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fresh.loginWindow()));
        // Made ready in both rounds, but needed only by the guest's; the right password brings no
        // question.
        fresh.dialogs.answer(true);
        auto* password = control<QLineEdit>(fresh.loginWindow(), "Edit1");
        retype(password, guest ? "zle" : "tajne");
        QTest::keyClick(password, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fresh.registerWindow()));
        // Edit10 is the surname box of the search page, where a guest starts; Edit1 is the
        // first-name box of the add page.
        EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(fresh.registerWindow(), guest ? "Edit10" : "Edit1"));
    }
}

TEST_F(LoginTest, WrongPasswordAnsweredNoLeavesThePasswordSelectedForRetyping)
{
    writeRegister();
    w.start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.loginWindow()));
    w.dialogs.answer(false);
    auto* password = control<QLineEdit>(w.loginWindow(), "Edit1");
    retype(password, "zle");
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(w.loginWindow().focusWidget(), password);
    EXPECT_EQ(password->selectedText(), "zle");
    // Typed straight over the selection, without retype(). If the old word were not selected, the
    // box would hold both words together and the second login would fail.
    QTest::keyClicks(password, "tajne");
    QTest::keyClick(password, Qt::Key_Return);
    expectFullLogin();
}

// The newest year among the names of four digits, whatever else the folder holds and whatever their byte order.
TEST_F(LoginTest, TheNewestYearIsChosenFirst)
{
    // A plain order of names would choose "kopia 2025.dbx" or "zz.dbx", which sort after the
    // digits. "2026.DBX" counts despite its capital ending, and "20260.dbx" does not, having five
    // digits. With no year at all, the last name in order is taken.
    const struct
    {
        std::vector<std::string> files;
        std::string chosen;
    } cases[] = {
        {{"2025.dbx", "2026.dbx", "kopia 2025.dbx"}, "2026.dbx"},
        {{"2026.dbx", "2025.dbx", "zz.dbx"}, "2026.dbx"},
        {{"2007.dbx", "2026.DBX", "a.dbx"}, "2026.DBX"},
        {{"kopia.dbx", "stara.dbx"}, "stara.dbx"},
        {{"20260.dbx", "2025.dbx"}, "2025.dbx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        StartupWindows fresh;
        for (const std::string& name : c.files)
            writeDatabase(fresh.dataDir() + name, "tajne", {});
        fresh.start();
        // No login is needed, as the choice is made by start(). The passwords of these files play
        // no part.
        EXPECT_EQ(control<platform::ChoiceBox>(fresh.loginWindow(), "ComboBox1")->currentText().toStdString(),
                  c.chosen);
    }
}

// A FIFO or another file that is no regular file, where a database or the school list should be, is refused at
// once with its reason, instead of hanging the login in the open.
TEST_F(LoginTest, AFifoInPlaceOfADataFileIsRefusedWithinASecond)
{
    const struct
    {
        // The school list brings two boxes, a warning before the error itself; the database brings
        // the error alone.
        const char* fifo;
        int boxes;
    } cases[] = {{"2007.dbx", 1}, {"szkoly.dbp", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fifo);
        StartupWindows fresh;
        // The login reaches the school list only after a database has opened, so that case needs a
        // proper one.
        if (std::string(c.fifo) != "2007.dbx")
            writeDatabase(fresh.dataDir() + "2007.dbx", "tajne", {});
        // Opening a FIFO for reading normally waits until someone opens it for writing, and here
        // nobody does.
        ASSERT_EQ(::mkfifo((fresh.dataDir() + c.fifo).c_str(), 0644), 0);
        fresh.start();
        QElapsedTimer timer;
        // Started after the windows, so only the login itself is measured.
        timer.start();
        logIn(fresh.loginWindow(), "tajne");
        EXPECT_LT(timer.elapsed(), 1000);
        ASSERT_EQ(fresh.dialogs.boxes.size(), static_cast<std::size_t>(c.boxes));
        // The reason is the last box in both cases, whether or not a warning came before it.
        const Box& reason = fresh.dialogs.boxes.back();
        EXPECT_EQ(reason.kind, "error");
        EXPECT_EQ(reason.text, QString::fromStdString("Błąd pliku " + fresh.dataDir() + c.fifo) +
                                   QStringLiteral(": to nie jest zwykły plik"));
        EXPECT_TRUE(fresh.loginWindow().isVisible());
        EXPECT_FALSE(fresh.mayCloseLogin());
    }
}
