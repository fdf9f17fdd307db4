// The focus and keys that carry a morning of entry: where the keyboard goes after each event, Enter on a row,
// and "Nie" as the answer that Enter gives.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "add_page_fixture.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "register/list_page.h"
#include "register/record_pages_fixture.h"
#include "register/form_error_window.h"

using namespace testing_support;

TEST_F(AddPageTest, AfterTheFormErrorsTheFirstFieldThatFailedHasTheFocus)
{
    const struct
    {
        const char* what;
        // Spoils an otherwise valid Entry, so only the fields named in the case fail.
        void (*change)(Entry&);
        // The box expected to have the focus. With several failures it is the earliest one on the
        // page: surname and class together give the surname's box, Edit2.
        const char* focused;
    } cases[] = {
        {"all empty",
         [](Entry& e) {
             e.firstName.clear(), e.lastName.clear(), e.applicant.clear(), e.school.clear(), e.schoolClass.clear();
         },
         "Edit1"},
        {"surname and class", [](Entry& e) { e.lastName.clear(), e.schoolClass.clear(); }, "Edit2"},
        {"class", [](Entry& e) { e.schoolClass.clear(); }, "Edit3"},
        {"birth date", [](Entry& e) { e.birthDate = QDate(1979, 12, 31); }, "DateTimePicker1"},
        {"number", [](Entry& e) { e.number.clear(); }, "Edit5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew each round, so the damage done by one case doesn't reach the next.
        Entry entry;
        c.change(entry);
        fill(entry);
        pressSave();
        ASSERT_TRUE(w.formErrors->isVisible());
        closeFormErrors();
        // Asked of the window and not of QApplication: a window remembers its focused child even
        // while it isn't the active one, as may be the case just after the error window closes.
        EXPECT_EQ(w.registerWindow->focusWidget(), control(c.focused));
    }
}

TEST_F(AddPageTest, AfterClearingAndAfterASaveTheFirstNameHasTheFocus)
{
    useDatabase({});
    fill(Entry{});
    click("Button5");
    EXPECT_EQ(w.registerWindow->focusWidget(), edit("Edit1"));
    EXPECT_EQ(edit("Edit1")->text(), "");

    // Filled again, since the clearing above left nothing to save.
    fill(Entry{});
    pressSave();
    ASSERT_EQ(w.dialogs.texts(), QStringList{QStringLiteral("Wniosek został dodany do bazy!!!")});
    EXPECT_EQ(w.registerWindow->focusWidget(), edit("Edit1"));
    // Emptied for the next child, whose name is typed at once.
    EXPECT_EQ(edit("Edit1")->text(), "");
    // Typed in small letters to show that the box turns them into capitals.
    QTest::keyClicks(edit("Edit1"), "ola");
    EXPECT_EQ(edit("Edit1")->text(), "OLA");
}

// "Popraw numer": whichever box Enter saved from, the keyboard goes to the number, selected to be typed over.
TEST_F(AddPageTest, AfterATakenNumberTheNumberBoxHasTheKeyboard)
{
    // Number 57 is already taken by the stored record.
    useDatabase({makeRecord("ADAM", "NOWAK", "2001-01-01", "SP 2", "57")}, "57");
    // Boxes on both sides of the number box, so the focus has to move backwards as well as
    // forwards.
    for (const char* from : {"Edit6", "Edit1", "Edit4"}) {
        SCOPED_TRACE(from);
        Entry entry;
        entry.number = "57";
        fill(entry);
        w.dialogs.clear();
        edit(from)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit(from), Qt::Key_Return);
        ASSERT_EQ(w.dialogs.texts(),
                  QStringList{QStringLiteral("Numer wniosku jest nieprawidłowy, już taki istnieje! Popraw numer.")});
        EXPECT_EQ(w.registerWindow->focusWidget(), edit("Edit5"));
        // The whole number is selected, so the first digit typed replaces it.
        EXPECT_EQ(edit("Edit5")->selectedText(), "57");
    }
    // The number typed over, Enter saves the application.
    w.dialogs.clear();
    // Nothing is deleted first. Without the selection the box would hold both numbers together
    // instead of "58".
    QTest::keyClicks(edit("Edit5"), "58");
    QTest::keyClick(edit("Edit5"), Qt::Key_Return);
    EXPECT_EQ(w.dialogs.texts(), QStringList{QStringLiteral("Wniosek został dodany do bazy!!!")});
    // The record at index 0 is the one the database was opened with; the new application comes
    // after it.
    ASSERT_EQ(storedValues().size(), 2u);
    EXPECT_EQ(storedValues()[1].firstName, "JAN");
    EXPECT_EQ(baza::fieldText(storedRecords()[1].number), "58");
}

namespace {

using ListEnterTest = RecordPagesTest;

} // namespace

TEST_F(ListEnterTest, EnterOnARowOpensItAsADoubleClickDoes)
{
    w.registerWindow->schools().setNames({"SP 1", "SP 2"});
    // The numbers run against the order of the names, 9 before 4, so a list sorted by number would
    // open the wrong child below.
    openDatabase(
        {fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9"), fullRecord("EWA", "EFG", "2003-04-05", "SP 2", "4")});
    clickSideButton(3);
    // Rows count from 0, so this is the second one, EWA.
    clickRow(1);
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ShowTab);
    EXPECT_EQ(edit("Edit12")->text(), "EWA");
    EXPECT_EQ(edit("Edit16")->text(), "4");
    // The application is opened for changing and not just for reading.
    EXPECT_TRUE(button("Button1")->isEnabled());

    // Opening the application left the list page, so it has to be shown again.
    clickSideButton(3);
    clickRow(0);
    // Key_Enter is the key on the numeric keypad, which Qt tells apart from Key_Return. Both must
    // open the row.
    QTest::keyClick(view(), Qt::Key_Enter);
    EXPECT_EQ(edit("Edit12")->text(), "ADAM");
}

// The real message boxes: Enter on a question answers "Nie".
TEST(Questions, EnterAnswersNo)
{
    platform::MessageBoxDialogs dialogs;
    QString defaultButton;
    // question() blocks until it is answered, so the answer is queued beforehand. The timer fires
    // inside the box's own event loop, when the box is already open.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Read before the key is pressed, because the key closes the box.
        defaultButton = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_FALSE(dialogs.question(QStringLiteral("Czy na pewno chcesz zapisać zmiany we wniosku?")));
    EXPECT_EQ(defaultButton, QStringLiteral("&Nie"));

    // The other answer is given with the mouse, to show that "Tak" does return true.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The button is found by its text, as the order of a message box's buttons depends on the
        // platform.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("&Tak"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_TRUE(dialogs.question(QStringLiteral("Czy na pewno?")));
}
