/*
 * Drives the school page of a real register window by keyboard and mouse and compares three things
 * after each action: the names on the page, the names in the school list file and the message
 * boxes shown. The fixture opens an empty register and looks up the page's controls; the tests
 * then either add schools through the page or save a list to the file and have the session read
 * it. Answers to questions are set before the click that raises them, because the box opens during
 * that click. The last tests make saving fail, or watch the busy window during file steps.
 */
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "register/busy_window.h"
#include "register/page_context.h"
#include "register/school_page.h"
#include "storage/school_list.h"
#include "support/recording_notices.h"
#include "support/typing.h"
#include "support/window_driving.h"
#include "support/db_fixture.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

// The control pointers are borrowed from the window inside w, which owns them, so they are valid
// only while that window lives. Each test gets a fresh fixture and so starts with an empty record
// database.
class SchoolPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The page works on the school list of an open register.
        writeDatabase(w.dataDir() + "2007.dbx", "", {});
        w.useDatabase("2007.dbx");
        w.registerWindow->show();
        w.registerWindow->setActivePage(RegisterWindow::SchoolTab);
        page = &w.registerWindow->schoolPage();
        // The controls are found by object name. findChild gives null for a name that is not
        // there, and the tests use the pointers unchecked, so renaming a control on the page means
        // changing it here too.
        newName = page->findChild<QLineEdit*>("Edit7");
        add = page->findChild<QPushButton*>("BitBtn1");
        list = page->findChild<QListWidget*>("ListBox1");
        changeName = page->findChild<QLineEdit*>("Edit8");
        change = page->findChild<QPushButton*>("Button7");
        remove = page->findChild<QPushButton*>("Button8");
        clear = page->findChild<QPushButton*>("Button9");
    }

    void addSchool(const QString& name)
    {
        // Goes the way a user does, through focus, keys and a click, so that the page's own
        // filtering and button states take part. The name must not be empty: the button is then
        // disabled and the click does nothing.
        newName->setFocus();
        typeText(newName, name);
        QTest::mouseClick(add, Qt::LeftButton);
    }

    void select(const QString& name)
    {
        // Exact matching respects letter case, so "sp 1" does not find "SP 1". A failed ASSERT
        // here leaves only this helper, and the calling test runs on with the old selection.
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        // An item view takes its mouse events on the viewport, and visualItemRect gives
        // coordinates of that same viewport.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }

    // The list as a login leaves it: in the file and on the page.
    void loggedInWith(const QStringList& names)
    {
        RecordingNotices notices;
        std::vector<std::string> stored;
        // Latin-1 is enough for the plain ASCII names passed in. Polish letters such as ł have no
        // place in it and would be lost, so tests with such letters have to compare the stored
        // bytes themselves.
        for (const QString& name : names)
            stored.push_back(name.toLatin1().toStdString());
        // The names are saved in the order given, unsorted, which lets a test tell an untouched
        // file from one the page has written again.
        ASSERT_TRUE(baza::saveSchools(w.state.schoolListPath(), stored, notices));
        w.session().readSchools();
    }

    QStringList fileNames()
    {
        RecordingNotices notices;
        QStringList names;
        // Reads the file anew instead of asking the page, so a change that reached only the screen
        // is noticed.
        for (const auto& name : baza::loadSchools(w.state.schoolListPath(), notices).names)
            names.append(QString::fromLatin1(name.c_str()));
        return names;
    }

    RegisterWindows w;
    SchoolPage* page = nullptr;
    QLineEdit* newName = nullptr;
    QPushButton* add = nullptr;
    QListWidget* list = nullptr;
    QLineEdit* changeName = nullptr;
    QPushButton* change = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* clear = nullptr;
};

} // namespace

TEST_F(SchoolPageTest, StartStateAndTheAddButtonFollowsTheNameBox)
{
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(changeName->isEnabled());
    EXPECT_FALSE(change->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    // Emptying the list needs no selection, so its button is enabled from the start, even with no
    // schools.
    EXPECT_TRUE(clear->isEnabled());
    newName->setFocus();
    QTest::keyClick(newName, Qt::Key_A);
    EXPECT_TRUE(add->isEnabled());
    QTest::keyClick(newName, Qt::Key_Backspace);
    EXPECT_FALSE(add->isEnabled());
    // Enter in an empty box does nothing.
    QTest::keyClick(newName, Qt::Key_Return);
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(SchoolPageTest, AddedSchoolsStandSortedInListAndFile)
{
    // The order of the Polish alphabet (Ł after L, Ś after S) is checked in the Polish run of the tests.
    if (QLocale().language() != QLocale::Polish)
        GTEST_SKIP() << "Polish order only";
    addSchool("Zespół Szkół");
    addSchool("Liceum");
    newName->setFocus();
    typeText(newName, QStringLiteral("łąka"));
    QTest::keyClick(newName, Qt::Key_Return);
    addSchool("Akademia");
    // By code point ł (U+0142) would come after Z (U+005A). Its place between "Liceum" and "Zespół
    // Szkół" shows that the language's order is used.
    EXPECT_EQ(w.registerWindow->schools().names(), (QStringList{"Akademia", "Liceum", "łąka", "Zespół Szkół"}));
    EXPECT_EQ(newName->text(), "");
    EXPECT_FALSE(add->isEnabled());
    RecordingNotices notices;
    const auto stored = baza::loadSchools(w.state.schoolListPath(), notices).names;
    ASSERT_EQ(stored.size(), 4u);
    // The third entry of the file is the third of the page, so the file is written in sorted order
    // as well.
    EXPECT_EQ(stored[2], "\xB3\xB9ka"); // łąka in Windows-1250
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(SchoolPageTest, DuplicateInAnotherCaseIsRefused)
{
    addSchool("SP 1");
    addSchool("sp 1");
    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"information", "Szkoła \"sp 1\" już znajduje się na liście!"}}));
    EXPECT_EQ(w.registerWindow->schools().names(), QStringList{"SP 1"});
    // A refused name stays in the box with the button enabled, while an accepted one empties the
    // box and disables the button.
    EXPECT_EQ(newName->text(), "sp 1");
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(fileNames(), QStringList{"SP 1"});
}

TEST_F(SchoolPageTest, ControlCharactersNeverEnterAName)
{
    newName->setFocus();
    // insert() hands over the whole text at once, as pasting does, so the filter cannot rely on
    // single key presses. The \t must follow \x1A directly: a C there would be read as one more
    // hex digit.
    newName->insert(QStringLiteral("A\nB\x1A\tC"));
    EXPECT_EQ(newName->text(), "ABC");
}

TEST_F(SchoolPageTest, SelectingAndChangingAName)
{
    // The names are deliberately out of order: the page sorts them, the file keeps Beta first
    // until the page saves.
    loggedInWith({"Beta", "Alfa", "Gamma"});
    select("Beta");
    EXPECT_EQ(changeName->text(), "Beta");
    EXPECT_TRUE(changeName->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_FALSE(change->isEnabled());
    EXPECT_EQ(w.registerWindow->schoolPage().selectedSchool(), "Beta");

    changeName->selectAll();
    QTest::keyClicks(changeName, "Delta");
    EXPECT_TRUE(change->isEnabled());
    changeName->selectAll();
    // "gAMMA" differs from the listed "Gamma" only in letter case, so it counts as taken and the
    // button goes off again. Typing "Delta" once more brings it back for the steps below.
    QTest::keyClicks(changeName, "gAMMA");
    EXPECT_FALSE(change->isEnabled());
    changeName->selectAll();
    QTest::keyClicks(changeName, "Delta");

    w.dialogs.answer(false);
    QTest::mouseClick(change, Qt::LeftButton);
    EXPECT_EQ(w.registerWindow->schools().names(), (QStringList{"Alfa", "Beta", "Gamma"}));
    // The file still has its unsorted order, so declining the question did not even rewrite the
    // same names.
    EXPECT_EQ(fileNames(), (QStringList{"Beta", "Alfa", "Gamma"}));
    EXPECT_TRUE(change->isEnabled());
    EXPECT_TRUE(remove->isEnabled());

    w.dialogs.answer(true);
    QTest::mouseClick(change, Qt::LeftButton);
    // The boxes add up over the test: index 0 is the declined question, index 1 the accepted one.
    ASSERT_EQ(w.dialogs.boxes.size(), 2u);
    EXPECT_EQ(w.dialogs.boxes[1].kind, "question");
    EXPECT_TRUE(w.dialogs.boxes[1].text.startsWith("UWAGA!!!\nSzkoła o tej nazwie może być przypisana do wniosku"));
    EXPECT_TRUE(w.dialogs.boxes[1].text.endsWith("szkoły!!!\nZapisać zmiany?"));
    EXPECT_EQ(w.registerWindow->schools().names(), (QStringList{"Alfa", "Delta", "Gamma"}));
    // The whole list is saved in the page's order, so Alfa now comes first in the file too.
    EXPECT_EQ(fileNames(), (QStringList{"Alfa", "Delta", "Gamma"}));
    EXPECT_FALSE(change->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(changeName->isEnabled());
    // A rename ends the selection and disables the box but leaves the new name in it. A removal
    // empties the box.
    EXPECT_EQ(changeName->text(), "Delta");
}

// Enter in the change box renames as "Zmień" does. However the rename or a removal was asked for, the keyboard goes
// back to the list afterwards, never on to the red "Wyczyść listę".
TEST_F(SchoolPageTest, EnterInTheChangeBoxRenamesAndTheKeyboardGoesBackToTheList)
{
    loggedInWith({"Alfa", "Beta", "Gamma"});
    // Focus is followed from here on, and Qt gives keyboard focus only to widgets of the active
    // window.
    activate(*w.registerWindow);
    enum How { EnterInTheBox, SpaceOnTheButton, ClickOnTheButton };
    const struct
    {
        // The rows form a chain and must stay in this order: each renames what the row before it
        // left, Beta to Delta to Epsilon to Zeta.
        const char* what;
        How how;
        const char* from;
        const char* to;
    } cases[] = {
        {"Enter in the box", EnterInTheBox, "Beta", "Delta"},
        {"Space on the button reached by Tab", SpaceOnTheButton, "Delta", "Epsilon"},
        {"a click on the button", ClickOnTheButton, "Epsilon", "Zeta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.from);
        QTest::mouseClick(changeName, Qt::LeftButton);
        changeName->selectAll();
        typeText(changeName, c.to);
        // Drops the boxes of the previous round, so that the count of one below speaks for this
        // rename alone.
        w.dialogs.clear();
        w.dialogs.answer(true);
        switch (c.how) {
        case EnterInTheBox:
            QTest::keyClick(changeName, Qt::Key_Return);
            break;
        case SpaceOnTheButton:
            QTest::keyClick(changeName, Qt::Key_Tab);
            // Tab skips disabled widgets, so this also shows that typing the new name had enabled
            // the button. Without the check, Space could go to another control.
            ASSERT_EQ(w.registerWindow->focusWidget(), change);
            QTest::keyClick(change, Qt::Key_Space);
            break;
        case ClickOnTheButton:
            QTest::mouseClick(change, Qt::LeftButton);
            break;
        }
        ASSERT_EQ(w.dialogs.boxes.size(), 1u);
        EXPECT_EQ(w.dialogs.boxes[0].kind, "question");
        EXPECT_TRUE(w.registerWindow->schools().names().contains(c.to));
        EXPECT_FALSE(w.registerWindow->schools().names().contains(c.from));
        EXPECT_TRUE(fileNames().contains(c.to));
        EXPECT_EQ(w.registerWindow->focusWidget(), list);
    }
    // Enter on a name that is listed already asks nothing and renames nothing.
    select("Alfa");
    QTest::mouseClick(changeName, Qt::LeftButton);
    changeName->selectAll();
    typeText(changeName, "gamma");
    w.dialogs.clear();
    QTest::keyClick(changeName, Qt::Key_Return);
    EXPECT_TRUE(w.dialogs.boxes.empty());
    // The three renames have turned Beta into Zeta, and "gamma" matched the listed Gamma without
    // regard to case, so Alfa kept its name.
    EXPECT_EQ(fileNames(), (QStringList{"Alfa", "Gamma", "Zeta"}));

    // A removal by the keyboard.
    select("Alfa");
    remove->setFocus(Qt::TabFocusReason);
    w.dialogs.answer(true);
    QTest::keyClick(remove, Qt::Key_Space);
    EXPECT_EQ(fileNames(), (QStringList{"Gamma", "Zeta"}));
    EXPECT_EQ(w.registerWindow->focusWidget(), list);
}

TEST_F(SchoolPageTest, RemovingAndEmptying)
{
    loggedInWith({"Alfa", "Beta", "Gamma"});
    select("Beta");
    w.dialogs.answer(true);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(w.dialogs.texts(), QStringList{"Usunąć szkołę z listy?"});
    EXPECT_EQ(w.registerWindow->schools().names(), (QStringList{"Alfa", "Gamma"}));
    EXPECT_EQ(fileNames(), (QStringList{"Alfa", "Gamma"}));
    EXPECT_EQ(changeName->text(), "");
    EXPECT_FALSE(changeName->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(change->isEnabled());

    select("Gamma");
    w.dialogs.answer(true);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(w.dialogs.texts().last(), "Chcesz wyczyścić listę szkół?");
    EXPECT_TRUE(w.registerWindow->schools().names().isEmpty());
    EXPECT_TRUE(fileNames().isEmpty());
    // Emptying the list leaves the change box and the remove button as they were, unlike removing
    // a single school. The step below depends on that button still being enabled.
    EXPECT_EQ(changeName->text(), "Gamma");
    EXPECT_TRUE(remove->isEnabled());

    // Removing now finds nothing selected and saves the empty list again.
    w.dialogs.answer(true);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(fileNames().isEmpty());
    EXPECT_FALSE(remove->isEnabled());
}

TEST_F(SchoolPageTest, AFailedSaveEndsTheProgram)
{
    QSignalSpy closed(w.registerWindow.get(), &RegisterWindow::closed);
    baza::FaultPlan faults{2}; // the write of the new file
    w.registerWindow->setFaultPlan(&faults);
    addSchool("SP 1");
    // The order counts: first the general file warning, then the page's message about the school
    // list. After that the window reports once that it has closed.
    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"warning", "Błąd zapisu/odczytu!"},
                                                 {"information", "Wystąpił błąd przy zapisywaniu listy szkół!"}}));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(w.state.schoolListPath())));
}

TEST_F(SchoolPageTest, ASaveThatCannotCreateTheFileShowsTheErrorAndGoesOn)
{
    QSignalSpy closed(w.registerWindow.get(), &RegisterWindow::closed);
    // The directory is taken away after the login, so the register is open but the new list file
    // has nowhere to go.
    QDir(QString::fromStdString(w.dataDir())).removeRecursively();
    addSchool("SP 1");
    ASSERT_EQ(w.dialogs.boxes.size(), 2u);
    // The cause in plain words under the usual line.
    EXPECT_EQ(w.dialogs.boxes[0],
              (Box{"warning", QStringLiteral("Błąd zapisu/odczytu!\nNie ma takiego pliku lub folderu.")}));
    EXPECT_EQ(w.dialogs.boxes[1].kind, "error");
    EXPECT_EQ(closed.count(), 0);
    // The steps after the save did not run: the name stays and the button stays disabled. The list shows
    // what the file holds, so it never shows a school that was not saved.
    EXPECT_TRUE(w.registerWindow->schools().names().isEmpty());
    EXPECT_EQ(newName->text(), "SP 1");
    EXPECT_FALSE(add->isEnabled());
}

// The busy window stands over every file step of the list's save and read, and is gone before a warning of them is
// shown: the windows show it around the storage calls, which show nothing themselves.
TEST_F(SchoolPageTest, TheBusyWindowStandsOverTheListsFileStepsAndNotOverItsWarnings)
{
    // The step callback captures nothing and reaches both values as statics. A static outlives the
    // test, so both are set again here.
    static BusyWindow* busy = nullptr;
    static int stepsUnderBusy = 0;
    busy = w.busyWindow.get();
    stepsUnderBusy = 0;
    baza::FaultPlan counting;
    counting.beforeStep = [](int) { stepsUnderBusy += busy->isVisible() ? 1 : 0; };
    w.registerWindow->setFaultPlan(&counting);
    addSchool("SP 1");
    // Without this check the next comparison would also pass when no file step ran at all, as 0 ==
    // 0.
    EXPECT_GT(counting.steps, 0);
    EXPECT_EQ(stepsUnderBusy, counting.steps);
    EXPECT_FALSE(busy->isVisible());

    // The counting plan is still in place. Both counters go back to zero together, so that the
    // read is measured apart from the save.
    counting.steps = 0;
    stepsUnderBusy = 0;
    const baza::SchoolLoad load = w.registerWindow->context().readSchoolList();
    EXPECT_EQ(load.names, std::vector<std::string>{"SP 1"});
    EXPECT_GT(counting.steps, 0);
    EXPECT_EQ(stepsUnderBusy, counting.steps);
    EXPECT_FALSE(busy->isVisible());

    std::vector<bool> busyAtBox;
    w.dialogs.onBox([&](const Box&) { busyAtBox.push_back(busy->isVisible()); });
    baza::FaultPlan faults{2}; // the list's lock
    w.registerWindow->setFaultPlan(&faults);
    addSchool("SP 2");
    // The failed save ends the program, which may say more on its way out.
    ASSERT_GE(w.dialogs.boxes.size(), 2u);
    EXPECT_EQ(std::vector<Box>(w.dialogs.boxes.begin(), w.dialogs.boxes.begin() + 2),
              (std::vector<Box>{{"warning", "Błąd zapisu/odczytu!"},
                                {"information", "Wystąpił błąd przy zapisywaniu listy szkół!"}}));
    // Expects one entry per box, each false: the busy window was hidden whenever a box came up.
    EXPECT_EQ(busyAtBox, std::vector<bool>(w.dialogs.boxes.size(), false));
    // The callback refers to the local busyAtBox, so it is taken off before that vector is
    // destroyed and a later box could write to it.
    w.dialogs.onBox({});
}

// A name longer than the box's typing limit (a list written elsewhere) is shown whole and counts as an entry.
TEST_F(SchoolPageTest, ALongLoadedNameIsTakenWhole)
{
    loggedInWith({"SZKOLA PODSTAWOWA NR 12345", "SP 1"});
    select("SZKOLA PODSTAWOWA NR 12345");
    EXPECT_EQ(changeName->text(), "SZKOLA PODSTAWOWA NR 12345");
    // The name has 26 characters and the box's limit is 20. Cut to the limit it would read "SZKOLA
    // PODSTAWOWA NR", which is not on the list; whole, it equals its own entry and the button
    // stays off.
    EXPECT_FALSE(change->isEnabled());
    w.dialogs.answer(true);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(w.registerWindow->schools().names(), QStringList{"SP 1"});
    EXPECT_EQ(changeName->maxLength(), 20);
}
