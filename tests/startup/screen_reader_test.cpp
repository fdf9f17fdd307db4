// Every window as the clerk meets it, read through Qt's accessibility interfaces, as a screen reader reads it: each
// control that takes the keyboard has a name, the limited boxes say their limits, message boxes and the form's
// errors are read out when they show, and no Alt letter is taken twice among the controls shown at once.
#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "register/form_error_window.h"
#include "register/register_window.h"
#include "report/statistics_window.h"
#include "startup/data_folder.h"
#include "startup/data_folder_window.h"
#include "startup/login_window.h"
#include "startup/new_database_window.h"
#include "support/access_checks.h"
#include "support/db_fixture.h"
#include "support/modal_answers.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

// Builds a Ctrl shortcut from a key worked out at run time, as the loop over the pages needs.
QKeySequence ctrl(Qt::Key key)
{
    return QKeySequence(QKeyCombination(Qt::ControlModifier, key));
}

// Every control shown has its Alt letter and its name.
void expectReachableAndNamed(const QWidget& window)
{
    // The helpers return the controls at fault as lists, so comparing them with an empty list
    // makes a failure name each one; the trace adds the window they belong to.
    SCOPED_TRACE(window.objectName().toStdString());
    EXPECT_EQ(repeatedAltLetters(window), std::vector<std::string>());
    EXPECT_EQ(buttonsWithoutAltLetter(window), std::vector<std::string>());
    EXPECT_EQ(unnamedControls(window), std::vector<std::string>());
}

// Looks through the application's top-level widgets, as the test holds no pointer to this window.
// One that exists but is hidden is skipped, and null means that none is showing.
report::StatisticsWindow* statisticsWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<report::StatisticsWindow*>(window); found && found->isVisible())
            return found;
    return nullptr;
}

} // namespace

// Walks through one session in which each step leaves the state that the next one needs: login,
// new database window and back, the register's pages, a search, the statistics and the form's
// errors. A step moved elsewhere would press its keys in the wrong window.
TEST(ScreenReader, EveryWindowOfAClerksDayHasItsLettersAndNames)
{
    StartupWindows w;
    writeDatabase(w.dataDir() + "2007.dbx", "tajne", {makeRecord("JAN", "KOWALSKI", "2000-05-06", "SP 1", "1")}, "1");
    w.start();
    LoginWindow& login = w.loginWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    expectReachableAndNamed(login);

    // Alt+N must open the window although the button's caption is only ">" and shows no letter.
    pressAlt('n');
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.newDatabaseWindow()));
    expectReachableAndNamed(w.newDatabaseWindow());
    pressKey(QKeySequence(Qt::Key_Escape));
    // The login window has to be active again before the password is typed into it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));

    logIn(login, "tajne");
    RegisterWindow& frame = w.registerWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // Ctrl+1 to Ctrl+5 open pages 0 to 4; for page 2, Key_1 + 2 gives Key_3, as Qt numbers the
    // digit keys in sequence. Each page is checked while it shows, so a letter may serve again on
    // another page.
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        pressKey(ctrl(static_cast<Qt::Key>(Qt::Key_1 + page)));
        // Stops the test on a wrong page, since the checks would otherwise look at the same
        // controls again and pass.
        ASSERT_EQ(frame.activePage(), page);
        expectReachableAndNamed(frame);
    }
    // The list with a search's results and its "show all" button.
    pressKey(ctrl(Qt::Key_4));
    // Alt+A runs the search and moves on to the list page, which the assertions below confirm
    // before the list is checked.
    pressAlt('a');
    // The busy window took the activation while the search ran; the window manager gives it back.
    activate(frame);
    ASSERT_EQ(frame.activePage(), RegisterWindow::ListTab);
    ASSERT_TRUE(control<QWidget>(frame, "ShowAllButton")->isVisible());
    expectReachableAndNamed(frame);

    pressAlt('t');
    // Looked up only after the key press, because the helper finds just a window that is already
    // showing.
    report::StatisticsWindow* statistics = statisticsWindow();
    ASSERT_NE(statistics, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(statistics));
    expectReachableAndNamed(*statistics);
    pressAlt('z');
    activate(frame);

    // An empty application saved: the form's errors.
    pressKey(ctrl(Qt::Key_1));
    pressKey(QKeySequence::Save);
    // The errors window may be a descendant of the register or a top-level window without that
    // parent, so the search among the children is followed by one through the application's
    // top-level widgets.
    FormErrorWindow* formErrors = frame.findChild<FormErrorWindow*>();
    if (!formErrors)
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<FormErrorWindow*>(window))
                formErrors = found;
    ASSERT_NE(formErrors, nullptr);
    ASSERT_TRUE(formErrors->isVisible());
    activate(*formErrors);
    expectReachableAndNamed(*formErrors);
    pressAlt('z');
    EXPECT_FALSE(formErrors->isVisible());
}

TEST(ScreenReader, AGuestsPagesHaveTheirLettersAndNames)
{
    RegisterWindows w;
    writeDatabase(w.dataDir() + "2007.dbx", "tajne", {makeRecord("JAN", "KOWALSKI", "2000-05-06", "SP 1", "1")}, "1");
    w.registerWindow->show();
    activate(*w.registerWindow);
    // The register is handed its database directly, without a login. With true as the second
    // argument it comes up on the search page.
    w.useDatabase("2007.dbx", true);
    ASSERT_EQ(w.registerWindow->activePage(), RegisterWindow::SearchTab);
    expectReachableAndNamed(*w.registerWindow);
    // Ctrl+1 opens the first page after a full login; here it must leave the search page in place.
    pressKey(ctrl(Qt::Key_1));
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::SearchTab);
    pressAlt('a');
    ASSERT_EQ(w.registerWindow->activePage(), RegisterWindow::ListTab);
    expectReachableAndNamed(*w.registerWindow);
}

TEST(ScreenReader, TheDataFolderQuestionHasItsLettersAndNames)
{
    TempDir dir;
    RecordingDialogs dialogs;
    DataFolderSettings settings(QString::fromStdString(dir.path() + "korvel.conf"));
    // Built on its own, without the rest of the program. As it is declared last, it is destroyed
    // before the dialogs, the settings and the folder it was given.
    DataFolderWindow window(dialogs, settings, dir.path() + "data", dir.path());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    expectReachableAndNamed(window);
    EXPECT_EQ(spokenName(control<QWidget>(window, "folderEdit")), "Folder danych");
}

// Each box is read by its label's words; a box that limits what it takes says how.
TEST(ScreenReader, BoxesAreReadByTheirLabelsAndLimits)
{
    // Object names repeat between windows: Edit1 is the password box in the login window and the
    // first name box in the register, so each lookup has to name its window.
    StartupWindows w;
    writeDatabase(w.dataDir() + "2007.dbx", "tajne", {});
    w.start();
    LoginWindow& login = w.loginWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    EXPECT_EQ(spokenName(control<QWidget>(login, "ComboBox1")), "Baza");
    EXPECT_EQ(spokenName(control<QWidget>(login, "Edit1")), "Hasło");
    EXPECT_EQ(spokenDescription(control<QWidget>(login, "Edit1")), "Najwyżej 10 znaków");
    // A caption of ">" would tell a listener nothing, so the button needs a spoken name of its
    // own; the description adds the shortcut.
    EXPECT_EQ(spokenName(control<QWidget>(login, "Button2")), "Nowa baza");
    EXPECT_EQ(spokenDescription(control<QWidget>(login, "Button2")), "Nowa baza (Alt+N)");
    logIn(login, "tajne");
    RegisterWindow& frame = w.registerWindow();

    // Ends the descriptions of both Edit1 and Edit13. Edit10 has its own wording because it also
    // takes an asterisk.
    const QString names = QStringLiteral("Tylko litery, łącznik (-), spacja i apostrof ('), te dwa tylko po literze");
    struct Case
    {
        // The object name, used for the lookup and to label failures.
        const char* control;
        QString name;
        // Empty when the control must add nothing to its name.
        QString description;
    };
    // Spoken names may repeat, as with Edit5 and Edit16, so the object name identifies a case. In
    // Memo1 a line break counts as two: 178 characters and one break already make 180.
    const Case cases[] = {
        {"Edit1", "Imię", "Najwyżej 20 znaków, wielkie litery. " + names},
        {"Edit13", "Nazwisko", "Najwyżej 20 znaków, wielkie litery. " + names},
        {"Memo1", "Wnioskodawca", "Najwyżej 180 znaków (nowy wiersz liczy się za dwa)"},
        {"DateTimePicker1", "Data urodzenia", ""},
        {"ComboBox1", "Szkoła", ""},
        {"Edit3", "Klasa", "Najwyżej 2 znaki, wielkie litery. Tylko cyfry, I, V i łącznik (-)"},
        {"Edit4", "Decyzja", "Najwyżej 100 znaków"},
        {"Edit5", "Nr wniosku", "Najwyżej 5 znaków. Tylko cyfry"},
        {"Edit16", "Nr wniosku", "Najwyżej 5 znaków. Tylko cyfry"},
        {"Edit10", "Nazwisko",
         "Najwyżej 20 znaków, wielkie litery. Tylko litery, łącznik (-), spacja, apostrof (') i gwiazdka (*); spacja "
         "i apostrof tylko po literze"},
        {"Edit9", "Nr wniosku", "Najwyżej 5 znaków. Tylko cyfry i gwiazdka (*)"},
        {"Edit7", "Nazwa placówki", "Najwyżej 20 znaków"},
        {"ListBox1", "Lista szkół", ""},
        {"ListView1", "Lista wniosków", ""},
        {"Button4", "Zapisz", "Zapisz (Ctrl+S)"},
        {"Button1", "Zapisz zmiany", "Zapisz zmiany (Ctrl+S)"},
        {"ButtonDrukuj", "Drukuj…", "Drukuj… (Ctrl+P)"},
        {"SpeedButton3", "Pokaż wnioski", "Pokaż wnioski (Ctrl+3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // The search covers the whole register, so the loop need not switch to the page that holds
        // the control.
        QWidget* shown = control<QWidget>(frame, c.control);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(spokenName(shown), c.name);
        EXPECT_EQ(spokenDescription(shown), c.description);
    }
}

TEST(ScreenReader, TheFormsErrorsAreReadOutWhenTheyShow)
{
    RegisterWindows w;
    w.registerWindow->show();
    activate(*w.registerWindow);
    // Saving the untouched form is enough to raise the errors; no database has been opened.
    pressKey(QKeySequence::Save);
    ASSERT_TRUE(w.formErrors->isVisible());
    const QStringList lines = w.formErrors->lines();
    ASSERT_FALSE(lines.isEmpty());
    // The window itself is queried, because its own description has to carry all the error lines,
    // in their order, for them to be read out as it shows.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w.formErrors.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(QAccessible::Name), "Błąd w formularzu!");
    EXPECT_EQ(window->text(QAccessible::Description), lines.join('\n'));
    // The description was compared with the window's own lines, which would also match if both
    // were wrong, so one message is checked word for word: the empty first name.
    EXPECT_TRUE(lines.contains(QStringLiteral("Pole \"imię\" nie może być puste!")));
    closeFormErrors(*w.formErrors, *w.registerWindow);
}

TEST(ScreenReader, MessageBoxesAreReadOutWhenTheyShow)
{
    // The dialogs that show real message boxes are used here, since recorded ones would leave
    // nothing on the screen to read.
    platform::MessageBoxDialogs dialogs;
    QString name;
    QString description;
    // question() returns only once its box is answered, so this handler is set up first and runs
    // while the box is showing. It copies the texts out, as they are compared after the box has
    // closed.
    whenShown<QMessageBox>([&](QMessageBox* box) {
        activate(*box);
        name = spokenName(box);
        description = spokenDescription(box);
        // Alt+T gives the answer yes, which is why question() must return true.
        QTest::keyClick(box, Qt::Key_T, Qt::AltModifier);
        QTest::qWait(150);
    });
    EXPECT_TRUE(dialogs.question(QStringLiteral("Chcesz wyczyścić listę szkół?")));
    EXPECT_EQ(name, "Potwierdzenie");
    EXPECT_EQ(description, "Chcesz wyczyścić listę szkół?");
}
