/*
 * Drives the program's real windows from login to close and compares the day's folder of copies
 * with the data folder. The fixture writes a small database and a school list, and its helpers
 * fill in pages and press buttons by object name, as a clerk would. A test prepares the files
 * first, then starts the program, logs in, works and closes. The windows, the clock, the recorded
 * dialogs and the data folder all live in one StartupWindows object, so a test that runs several
 * cases has to reset it between them.
 */
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "platform/report_view.h"
#include "register/list_page.h"
#include "register/register_window.h"
#include "session/register_session.h"
#include "session/daily_copy.h"
#include "startup/login_window.h"
#include "storage/record_store.h"
#include "storage/school_list.h"
#include "storage/snapshot.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

// Google Test builds a new fixture for each test, so no files or windows pass from one test to the
// next.
struct BackupLoginTest : ::testing::Test
{
    BackupLoginTest()
    {
        // The members exist before the constructor's body runs, so the data folder is ready here.
        // Both files are written before any test starts the program, which gives the copy two
        // files to take.
        writeDatabase(w.dataDir() + "2007.dbx", "tajne", {makeRecord("ADAM", "NOWAK", "2001-01-01", "SP1", "1")});
        writeBytes(w.dataDir() + "szkoly.dbp", "");
    }
    // Taken from the test's clock and not from the system's date, so a run around midnight still
    // looks in the folder the program uses. The path ends with a separator, as callers append a
    // file name directly.
    std::string today() const { return session::backupFolder(w.dataDir(), w.clock.value.date()); }

    // Writes the list straight to disk, past the running program, which is how a change made by
    // another PC looks. A failed assertion leaves only this helper, not the test that called it.
    void writeSchools(const std::vector<std::string>& names)
    {
        RecordingNotices notices;
        ASSERT_TRUE(baza::saveSchools(w.dataDir() + "szkoly.dbp", names, notices));
    }

    // Fills the add page with a child that passes every check and saves it.
    void addApplication(const QString& firstName, const QString& number)
    {
        // The school is picked from a list, so callers write a school list holding "SP 1" before
        // they start the program.
        RegisterWindow& form = w.registerWindow();
        click(form, "SpeedButton1");
        retype(control<QLineEdit>(form, "Edit1"), firstName);
        retype(control<QLineEdit>(form, "Edit2"), QStringLiteral("KOWALSKA"));
        retype(control<QPlainTextEdit>(form, "Memo1"), QStringLiteral("MATKA"));
        typeDate(control<QDateEdit>(form, "DateTimePicker1"), QDate(2000, 5, 6));
        choose(control<QComboBox>(form, "ComboBox1"), QStringLiteral("SP 1"));
        retype(control<QLineEdit>(form, "Edit3"), QStringLiteral("IV"));
        retype(control<QLineEdit>(form, "Edit5"), number);
        choose(control<QComboBox>(form, "ComboBox2"), QStringLiteral("Poradnia"));
        click(form, "Button4");
    }

    // Opens the list's first application with a double click, gives it another first name and saves it.
    void renameFirstApplication(const QString& firstName)
    {
        RegisterWindow& form = w.registerWindow();
        click(form, "SpeedButton3");
        platform::ReportView* view = form.listPage().view();
        // The double click goes to the top window, while the row's centre is measured in the
        // list's viewport, so the point has to be mapped to the form before it is sent.
        const QPoint inViewport = view->visualRect(view->model()->index(0, 1)).center();
        QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {}, view->viewport()->mapTo(&form, inViewport));
        retype(control<QLineEdit>(form, "Edit12"), firstName);
        // The answer is set before the click, because a question raised by the save is answered
        // while the click is still being handled.
        w.dialogs.answer(true);
        click(form, "Button1");
    }

    // Adds the school through the window, so it counts as a save made on this PC, unlike
    // writeSchools.
    void addSchool(const QString& name)
    {
        RegisterWindow& form = w.registerWindow();
        click(form, "SpeedButton2");
        retype(control<QLineEdit>(form, "Edit7"), name);
        click(form, "BitBtn1");
    }

    // Gives the first names in the order of the file. The walk must also end as Whole, so a copy
    // that is cut short fails even when the names read so far are right.
    std::vector<std::string> firstNamesIn(const std::string& database)
    {
        RecordingNotices notices;
        std::vector<std::string> names;
        EXPECT_EQ(baza::readAll({database, notices},
                                [&](const baza::RequestRecord& r) { names.push_back(baza::fieldText(r.firstName)); }),
                  baza::Walked::Whole);
        return names;
    }

    StartupWindows w;
};

} // namespace

TEST_F(BackupLoginTest, TheDaysFirstLoginWithThePasswordCopiesTheDataFiles)
{
    w.start();
    logIn(w.loginWindow(), "tajne");
    EXPECT_TRUE(w.fullAccess());
    // A copy that succeeds says nothing to the clerk.
    EXPECT_TRUE(w.dialogs.boxes.empty());
    // The whole content of the folder is compared, so a leftover working file would fail here too.
    EXPECT_EQ(folderEntries(today()), (std::vector<std::string>{"2007.dbx", "szkoly.dbp"}));
    EXPECT_EQ(readBytes(today() + "2007.dbx"), readBytes(w.dataDir() + "2007.dbx"));
}

// The copy runs beside the clerk's work: the register shows its list while another PC still holds the folder of
// copies, and the copy is made once that PC lets go.
TEST_F(BackupLoginTest, TheListShowsWhileTheDaysCopyWaits)
{
    // Stands in for another PC by holding the lock on the folder of copies. Without the lock the
    // copy could finish at once and the checks below would prove nothing, so the hold is asserted
    // first.
    auto otherPc = std::make_unique<baza::LockFileHold>(w.dataDir() + "kopie.lck", 0600u, 0);
    ASSERT_EQ(otherPc->result(), baza::LockResult::Held);
    w.start();
    // The plain logIn is followed by a finished copy in the other tests; here the copy cannot
    // finish while the lock is held.
    logInWithoutWaiting(w.loginWindow(), QStringLiteral("tajne"));
    RegisterWindow& form = w.registerWindow();
    ASSERT_FALSE(w.loginWindow().isVisible());
    ASSERT_TRUE(form.isVisible());
    click(form, "SpeedButton3");
    EXPECT_EQ(form.listPage().rowCount(), 1);
    // Has to be checked before the lock is released, as the copy may appear at any moment after
    // that.
    EXPECT_FALSE(fileExists(today() + "2007.dbx"));

    // The lock is released before the wait for the copy, since the copy cannot be made while it is
    // held.
    otherPc.reset();
    form.session()->finishDayCopy();
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(w.dialogs.boxes.empty()) << shown(w.dialogs).front();
    EXPECT_EQ(readBytes(today() + "2007.dbx"), readBytes(w.dataDir() + "2007.dbx"));
}

TEST_F(BackupLoginTest, AGuestMakesNoCopy)
{
    // Set before the login, which asks a question after a wrong password; yes lets the user in as
    // a guest.
    w.dialogs.answer(true);
    w.start();
    logIn(w.loginWindow(), "zle");
    EXPECT_FALSE(w.loginWindow().isVisible());
    EXPECT_FALSE(w.fullAccess());
    // Not even the parent folder of the copies may appear.
    EXPECT_FALSE(fileExists(w.dataDir() + "kopie"));
}

TEST_F(BackupLoginTest, AFailedCopyWarnsAndTheWorkGoesOn)
{
    // The folder of copies cannot be made: a file holds its name.
    writeBytes(w.dataDir() + "kopie", "");
    // Kept from before the login, to show at the end that a failed copy leaves the database as it
    // was.
    const std::string database = readBytes(w.dataDir() + "2007.dbx");
    w.start();
    logIn(w.loginWindow(), "tajne");
    // Stops the test here if there is no box, as the next lines read the first one.
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(w.dialogs.boxes[0].kind, "warning");
    EXPECT_TRUE(w.dialogs.boxes[0].text.startsWith(QStringLiteral("Nie udało się zrobić dzisiejszej kopii zapasowej")));
    EXPECT_FALSE(w.loginWindow().isVisible());
    EXPECT_TRUE(w.registerWindow().isEnabled());
    EXPECT_TRUE(w.fullAccess());
    EXPECT_EQ(readBytes(w.dataDir() + "2007.dbx"), database);
}

// The day's copy is taken before the day's work; closing the program after this PC saved something copies again,
// so what was saved today is in a copy today. A close after no save leaves the login's copy as it was, even when
// another PC has changed the files since.
TEST_F(BackupLoginTest, ClosingAfterTheDaysSavesCopiesThemAgain)
{
    // The work is a function run on the fixture after login; the two lists are what today's copy
    // must hold once the program has closed.
    struct Case
    {
        const char* what;
        std::function<void(BackupLoginTest&)> work;
        std::vector<std::string> copiedNames;
        std::vector<std::string> copiedSchools;
    };
    const std::vector<Case> cases = {
        {"an application added",
         [](BackupLoginTest& t) { t.addApplication(QStringLiteral("ZOFIA"), "7"); },
         {"ADAM", "ZOFIA"},
         {"SP 1"}},
        {"an application changed",
         [](BackupLoginTest& t) { t.renameFirstApplication(QStringLiteral("ADRIAN")); },
         {"ADRIAN"},
         {"SP 1"}},
        {"a school added", [](BackupLoginTest& t) { t.addSchool(QStringLiteral("SP 9")); }, {"ADAM"}, {"SP 1", "SP 9"}},
        {"nothing saved here, another PC added a school",
         [](BackupLoginTest& t) {
             // The data folder now has "SP 5" but this PC saved nothing, so the copy must still
             // hold the list from the login, "SP 1" alone.
             t.writeSchools({"SP 1", "SP 5"});
         },
         {"ADAM"},
         {"SP 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case's program ends before the state and the files it worked on are replaced.
        w.program.reset();
        w.dialogs.boxes.clear();
        // A fresh AppState drops the clock and the program's path, so both are set again before
        // the start.
        w.state = AppState{};
        w.state.clock = &w.clock;
        w.state.executablePath = w.dir.path() + "korvel";
        // Without this the next login would not be the day's first one and would find the last
        // case's copy.
        std::filesystem::remove_all(w.dataDir() + "kopie");
        writeDatabase(w.dataDir() + "2007.dbx", "tajne", {makeRecord("ADAM", "NOWAK", "2001-01-01", "SP 1", "1")});
        writeSchools({"SP 1"});
        w.start();
        logIn(w.loginWindow(), "tajne");
        // Shows that the login's copy was made before the work, so a difference found later comes
        // from the close.
        ASSERT_EQ(firstNamesIn(today() + "2007.dbx"), std::vector<std::string>{"ADAM"});

        c.work(*this);
        click(w.registerWindow(), "Button3");
        EXPECT_FALSE(w.registerWindow().isVisible());
        // Boxes of other kinds are allowed, as changing an application may ask a question.
        for (const auto& box : w.dialogs.boxes)
            EXPECT_NE(box.kind, "warning") << box.text.toStdString();
        EXPECT_EQ(firstNamesIn(today() + "2007.dbx"), c.copiedNames);
        RecordingNotices notices;
        EXPECT_EQ(baza::loadSchools(today() + "szkoly.dbp", notices).names, c.copiedSchools);
    }
}

// A large database's copy at the close shows its progress while the program waits for it.
TEST_F(BackupLoginTest, TheCloseShowsTheProgressOfALargeCopy)
{
    struct Case
    {
        int records;
        bool shown;
    };
    // The small database shows that a short copy brings up no progress window, the large one that
    // a long copy does.
    for (const Case c : {Case{10, false}, Case{5000, true}}) {
        SCOPED_TRACE(c.records);
        w.program.reset();
        w.state = AppState{};
        w.state.clock = &w.clock;
        w.state.executablePath = w.dir.path() + "korvel";
        std::filesystem::remove_all(w.dataDir() + "kopie");
        writeDatabase(w.dataDir() + "2007.dbx", "tajne",
                      std::vector<baza::RequestRecord>(static_cast<std::size_t>(c.records),
                                                       makeRecord("ADAM", "NOWAK", "2001-01-01", "SP1", "1")));
        writeSchools({"SP 1"});
        w.start();
        logIn(w.loginWindow(), "tajne");
        // The close copies only after a save on this PC, so something has to be saved first.
        addApplication(QStringLiteral("ZOFIA"), "7");

        // While the close copies, the event loop turns for the progress window: look at what it shows.
        int highest = -1;
        // Both start at -1, a value left in place if the progress window is never seen; the check
        // after the close relies on that.
        int maximum = -1;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(window);
                    progress && progress->objectName() == QStringLiteral("BackupProgress") && progress->isVisible()) {
                    highest = std::max(highest, progress->value());
                    maximum = progress->maximum();
                }
        });
        // A timer of 0 ms fires on each turn of the event loop, so it can look at the progress
        // window while the click below has not yet returned.
        look.start(0);
        click(w.registerWindow(), "Button3");
        look.stop();
        EXPECT_EQ(highest >= 0, c.shown);
        if (c.shown) {
            EXPECT_GT(highest, 0);
            // The progress counts in units of 1024 bytes. The two sizes are added before the
            // division, so a remainder is dropped once: 1500 and 1500 bytes give 3000 / 1024 = 2,
            // not 1 + 1 from two rounded parts plus a loss in each.
            EXPECT_EQ(maximum, static_cast<int>(std::filesystem::file_size(w.dataDir() + "2007.dbx") +
                                                std::filesystem::file_size(w.dataDir() + "szkoly.dbp")) /
                                   1024);
        }
        // Compared as a plain truth value, so a failure does not print two large databases.
        EXPECT_TRUE(readBytes(today() + "2007.dbx") == readBytes(w.dataDir() + "2007.dbx"));
    }
}
