// The whole program by keyboard alone: no click from the login to the end, each action reached by Tab, its Alt
// letter or its key, and what it did checked where the clerk would see it or on the disk.
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "register/register_window.h"
#include "report/statistics_window.h"
#include "session/program_texts.h"
#include "startup/login_window.h"
#include "startup/new_database_window.h"
#include "support/access_checks.h"
#include "support/db_fixture.h"
#include "support/modal_answers.h"
#include "support/typing.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

void typeHere(const QString& text)
{
    typeText(QApplication::focusWidget(), text);
}

QString focusedName()
{
    const QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QString();
}

QKeySequence ctrl(Qt::Key key)
{
    return QKeySequence(QKeyCombination(Qt::ControlModifier, key));
}

report::StatisticsWindow* statisticsWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<report::StatisticsWindow*>(window); found && found->isVisible())
            return found;
    return nullptr;
}

// The pages of the print preview that the key opened; the preview is closed with Escape.
int previewedPages(const QKeySequence& key)
{
    int pages = -1;
    whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
        pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    pressKey(key);
    return pages;
}

// The busy window takes the activation while it shows; the window manager gives it back to the window below.
void backTo(QWidget& window)
{
    activate(window);
}

std::string label(QWidget& window, const char* name)
{
    return control<QLabel>(window, name)->text().toStdString();
}

} // namespace

TEST(KeyboardWalk, FromANewDatabaseThroughEveryPageToTheEnd)
{
    StartupWindows w;
    w.start();
    LoginWindow& login = w.loginWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));

    // A new database: Alt+N, the password twice, Alt+U.
    pressAlt('n');
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.newDatabaseWindow()));
    tabTo("Edit2");
    typeHere("tajne");
    tabTo("Edit3");
    typeHere("tajne");
    pressAlt('u');
    EXPECT_EQ(shown(w.dialogs), std::vector{box("information", "Utworzono nową bazę!")});
    w.dialogs.clear();

    // Back at the login: the password, Alt+Z.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
    tabTo("Edit1");
    typeHere("tajne");
    pressAlt('z');
    ASSERT_TRUE(w.fullAccess());
    RegisterWindow& frame = w.registerWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

    // Ctrl+2: a school, added with Alt+A.
    pressKey(ctrl(Qt::Key_2));
    EXPECT_EQ(frame.activePage(), RegisterWindow::SchoolTab);
    EXPECT_EQ(frame.pressedSideButton(), RegisterWindow::SchoolTab);
    tabTo("Edit7");
    typeHere("SP 1");
    pressAlt('a');
    EXPECT_EQ(frame.schools().names(), QStringList{"SP 1"});
    backTo(frame);

    // Ctrl+1: an application typed field after field, saved with Ctrl+S.
    pressKey(ctrl(Qt::Key_1));
    EXPECT_EQ(frame.activePage(), RegisterWindow::AddTab);
    EXPECT_EQ(focusedName(), "Edit1");
    typeHere("JAN");
    tabTo("Edit2");
    typeHere("KOWALSKI");
    tabTo("Memo1");
    typeHere("MATKA");
    tabTo("DateTimePicker1");
    typeDate(control<QDateEdit>(frame, "DateTimePicker1"), QDate(2000, 5, 6));
    tabTo("ComboBox1");
    typeHere("sp");
    tabTo("Edit3");
    typeHere("IV");
    tabTo("Edit5");
    typeHere("1");
    tabTo("ComboBox2");
    pressKey(QKeySequence(Qt::Key_Down));
    pressKey(QKeySequence::Save);
    backTo(frame);
    EXPECT_EQ(shown(w.dialogs), std::vector{box("information", program_texts::applicationAdded.toString())});
    w.dialogs.clear();
    const std::string path = w.dataDir() + "2007.dbx";
    std::vector<baza::RecordValues> stored = storedValues(path);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].firstName, "JAN");
    EXPECT_EQ(stored[0].school, "SP 1");
    EXPECT_EQ(stored[0].status, "Poradnia");

    // Ctrl+3: the list; F5 shows what another PC saved meanwhile.
    pressKey(ctrl(Qt::Key_3));
    EXPECT_EQ(frame.activePage(), RegisterWindow::ListTab);
    EXPECT_EQ(label(frame, "Label25"), "1");
    std::vector<baza::RequestRecord> records = storedRecords(path);
    records.push_back(makeRecord("ZENON", "NOWAK", "2001-02-03", "SP 1", "2"));
    writeDatabase(path, "tajne", records, "2");
    pressKey(QKeySequence(Qt::Key_F5));
    backTo(frame);
    EXPECT_EQ(label(frame, "Label25"), "2");

    // Ctrl+P previews the printed list.
    EXPECT_EQ(previewedPages(QKeySequence::Print), 1);
    backTo(frame);

    // Alt+T: the statistics, whose list Ctrl+P previews too; Alt+Z closes them.
    pressAlt('t');
    report::StatisticsWindow* statistics = statisticsWindow();
    ASSERT_NE(statistics, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(statistics));
    EXPECT_GE(previewedPages(QKeySequence::Print), 1);
    backTo(*statistics);
    pressAlt('z');
    QApplication::processEvents();
    EXPECT_EQ(statisticsWindow(), nullptr);
    backTo(frame);

    // Ctrl+4: a search by surname, started with Alt+A; Alt+I shows the whole list again.
    pressKey(ctrl(Qt::Key_4));
    EXPECT_EQ(frame.activePage(), RegisterWindow::SearchTab);
    EXPECT_EQ(focusedName(), "Edit10");
    typeHere("KOWALSKI");
    pressAlt('a');
    backTo(frame);
    EXPECT_EQ(frame.activePage(), RegisterWindow::ListTab);
    EXPECT_EQ(label(frame, "SearchResultsLabel"), "Wyniki wyszukiwania: 1");
    pressAlt('i');
    backTo(frame);
    EXPECT_EQ(label(frame, "Label25"), "2");

    // Ctrl+3 puts the keyboard in the list: Enter opens the first application, Ctrl+S saves a remark.
    pressKey(ctrl(Qt::Key_3));
    EXPECT_EQ(focusedName(), "ListView1");
    pressKey(QKeySequence(Qt::Key_Home));
    pressKey(QKeySequence(Qt::Key_Return));
    backTo(frame);
    EXPECT_EQ(frame.activePage(), RegisterWindow::ShowTab);
    EXPECT_EQ(control<QLineEdit>(frame, "Edit12")->text(), "JAN");
    tabTo("ed17");
    typeHere("pilne");
    w.dialogs.answer(true);
    pressKey(QKeySequence::Save);
    backTo(frame);
    EXPECT_EQ(shown(w.dialogs).front(), box("question", program_texts::saveChangeQuestion.toString()));
    stored = storedValues(path);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].remarks, "pilne");
    w.dialogs.clear();

    // Ctrl+5 and back: the page shows the application still; Alt+K ends the program.
    pressKey(ctrl(Qt::Key_1));
    pressKey(ctrl(Qt::Key_5));
    EXPECT_EQ(frame.activePage(), RegisterWindow::ShowTab);
    EXPECT_EQ(focusedName(), "Edit12");
    QSignalSpy closed(&frame, &RegisterWindow::closed);
    pressAlt('k');
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(frame.isVisible());
}
