// A morning of entry by the keyboard alone: after a save the page is empty for the next child but for the date
// received and "Stan"; a refused save keeps every box; a multi-line box entered by Tab is typed over.
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "register/add_page_fixture.h"
#include "support/typing.h"

using namespace testing_support;

namespace {

const QString added = QStringLiteral("Wniosek został dodany do bazy!!!");

QWidget* focused()
{
    return QApplication::focusWidget();
}

// Types into the box that has the keyboard, then Tab to the next one.
void typeAndTab(const QString& text)
{
    typeText(focused(), text);
    QTest::keyClick(focused(), Qt::Key_Tab);
}

void tab(int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(focused(), Qt::Key_Tab);
}

// The drop-down list that has the keyboard goes down to entry, then Tab.
void chooseAndTab(const QString& entry)
{
    auto* box = qobject_cast<QComboBox*>(focused());
    ASSERT_NE(box, nullptr) << focused()->objectName().toStdString();
    for (int i = 0; i <= box->count() && box->currentText() != entry; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), entry);
    tab();
}

} // namespace

class NextApplicationTest : public AddPageTest
{
protected:
    // Every box of the add page in its tab order, as it shows now.
    QStringList shownBoxes() const
    {
        return {edit("Edit1")->text(),
                edit("Edit2")->text(),
                memo("Memo1")->toPlainText(),
                picker("DateTimePicker1")->date().toString(Qt::ISODate),
                combo("ComboBox1")->currentText(),
                picker("DateTimePicker2")->date().toString(Qt::ISODate),
                edit("Edit3")->text(),
                edit("Edit4")->text(),
                edit("Edit15")->text(),
                edit("Edit5")->text(),
                combo("ComboBox2")->currentText(),
                memo("Memo2")->toPlainText(),
                memo("Memo3")->toPlainText(),
                edit("Edit6")->text()};
    }

    // The first child, every box typed in tab order from the first name; Enter in "Uwagi" saves.
    void typeFirstChild()
    {
        activate();
        page->focusFirstBox();
        typeAndTab(QStringLiteral("zofia"));
        typeAndTab(QStringLiteral("nowak"));
        typeAndTab(QStringLiteral("Anna Nowak, tel. 600 100 200"));
        typeAndTab(QStringLiteral("14.03.2015"));
        chooseAndTab(QStringLiteral("SP 2"));
        typeAndTab(QStringLiteral("14.3.2007"));
        typeAndTab(QStringLiteral("i"));
        typeAndTab(QStringLiteral("Opinia"));
        typeAndTab(QStringLiteral("Trudności w nauce"));
        typeAndTab(QStringLiteral("57"));
        chooseAndTab(QStringLiteral("Archiwum"));
        typeAndTab(QStringLiteral("Rejon 2"));
        typeAndTab(QStringLiteral("Opinia szkoły"));
        typeText(focused(), QStringLiteral("pilne"));
        ASSERT_EQ(focused(), edit("Edit6"));
        QTest::keyClick(focused(), Qt::Key_Return);
    }

    // The next child: only the boxes a clerk must fill, the others passed over with Tab; Enter in "Uwagi".
    void typeSecondChild(const QString& number)
    {
        // The window is active again once the confirmation is gone, with the keyboard where the page left it.
        activate();
        ASSERT_EQ(focused(), edit("Edit1"));
        typeAndTab(QStringLiteral("piotr"));
        typeAndTab(QStringLiteral("wiśniewski"));
        typeAndTab(QStringLiteral("Marek Wiśniewski"));
        typeAndTab(QStringLiteral("25.6.2014"));
        chooseAndTab(QStringLiteral("SP 1"));
        tab(); // the date received stays
        typeAndTab(QStringLiteral("ii"));
        tab(2); // no decision, no reason
        typeAndTab(number);
        tab(3); // "Stan" stays; no district, no attachments
        ASSERT_EQ(focused(), edit("Edit6"));
        QTest::keyClick(focused(), Qt::Key_Return);
    }
};

TEST_F(NextApplicationTest, AfterASaveOnlyTheDateReceivedAndStanStayAndTheFirstNameHasTheKeyboard)
{
    useDatabase({});
    typeFirstChild();
    ASSERT_EQ(w.dialogs.texts(), QStringList{added});
    ASSERT_EQ(storedValues().size(), 1u);
    EXPECT_EQ(storedValues()[0].applicant, "Anna Nowak, tel. 600 100 200");
    EXPECT_EQ(storedValues()[0].remarks, "pilne");

    // "Wyczyść" would also empty "Stan" and set today's date; a save keeps both for the next child.
    EXPECT_EQ(shownBoxes(),
              (QStringList{"", "", "", "1980-01-01", "", "2007-03-14", "", "", "", "", "Archiwum", "", "", ""}));
    EXPECT_EQ(w.registerWindow->focusWidget(), edit("Edit1"));
    EXPECT_EQ(lastNumber()->text(), "57");

    w.dialogs.clear();
    typeSecondChild(QStringLiteral("58"));
    ASSERT_EQ(w.dialogs.texts(), QStringList{added});
    const auto stored = storedValues();
    ASSERT_EQ(stored.size(), 2u);
    const baza::RecordValues& second = stored[1];
    EXPECT_EQ(second.firstName, "PIOTR");
    // Nothing of the first child reached the second: the boxes skipped are empty, the memo holds the new text only.
    EXPECT_EQ(second.applicant, platform::toStored(QStringLiteral("Marek Wiśniewski")));
    EXPECT_EQ(second.decision, "");
    EXPECT_EQ(second.examReason, "");
    EXPECT_EQ(second.district, "");
    EXPECT_EQ(second.attachments, "");
    EXPECT_EQ(second.remarks, "");
    EXPECT_EQ(second.birthDate, "2014-06-25");
    EXPECT_EQ(second.receivedDate, "2007-03-14");
    EXPECT_EQ(second.status, "Archiwum");
    EXPECT_EQ(second.schoolClass, "II");
}

// A save that is refused (a check, the same child, a taken number) keeps every box, and the keyboard lands where the
// clerk corrects; a save that fails in the file keeps them too (AddPageTest.DeletedDatabase...).
TEST_F(NextApplicationTest, ARefusedSaveKeepsEveryBox)
{
    useDatabase({makeRecord("JAN", "KOWALSKI", "2000-05-06", "SP 1", "12")}, "12");
    const struct
    {
        const char* what;
        Entry entry;
        QString message;
    } cases[] = {
        {"a check fails",
         [] {
             Entry e;
             e.schoolClass.clear();
             return e;
         }(),
         QString()},
        {"the same child", Entry{}, QStringLiteral("Ta osoba już jest zarejestrowana!")},
        {"a taken number",
         [] {
             Entry e;
             e.firstName = QStringLiteral("PIOTR");
             e.number = QStringLiteral("12");
             return e;
         }(),
         QStringLiteral("Numer wniosku jest nieprawidłowy, już taki istnieje! Popraw numer.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Entry entry = c.entry;
        entry.decision = QStringLiteral("Opinia");
        entry.district = QStringLiteral("Rejon 2");
        entry.attachments = QStringLiteral("Opinia szkoły");
        entry.remarks = QStringLiteral("pilne");
        fill(entry);
        const QStringList before = shownBoxes();
        w.dialogs.clear();
        edit("Edit6")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit("Edit6"), Qt::Key_Return);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(w.formErrors->isVisible());
            closeFormErrors();
        } else {
            EXPECT_EQ(w.dialogs.texts(), QStringList{c.message});
        }
        EXPECT_EQ(shownBoxes(), before);
        EXPECT_EQ(storedValues().size(), 1u);
    }
}

// Entered by Tab or Shift+Tab, a memo selects its text as a one-line box does, so typing replaces it, on the add page
// and on the change page.
TEST_F(NextApplicationTest, AMultiLineBoxEnteredByTabIsTypedOver)
{
    const struct
    {
        RegisterWindow::Page page;
        const char* from;
        bool backwards;
        const char* memo;
    } cases[] = {
        {RegisterWindow::AddTab, "Edit2", false, "Memo1"}, {RegisterWindow::AddTab, "ComboBox2", false, "Memo2"},
        {RegisterWindow::AddTab, "Memo2", false, "Memo3"}, {RegisterWindow::AddTab, "Edit6", true, "Memo3"},
        {RegisterWindow::ShowTab, "Edit13", false, "me1"}, {RegisterWindow::ShowTab, "ComboBox6", false, "me2"},
        {RegisterWindow::ShowTab, "me2", false, "me3"},    {RegisterWindow::ShowTab, "DateTimePicker3", true, "me1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.backwards ? " Shift+Tab " : " Tab ") + c.memo);
        w.registerWindow->setActivePage(c.page);
        activate();
        retype(memo(c.memo), QStringLiteral("Anna Nowak\ntel. 600 100 200"));
        control(c.from)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(focused(), Qt::Key_Tab, c.backwards ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(focused(), memo(c.memo));
        typeText(focused(), QStringLiteral("Marek Wiśniewski"));
        EXPECT_EQ(memo(c.memo)->toPlainText(), QStringLiteral("Marek Wiśniewski"));
    }
}
