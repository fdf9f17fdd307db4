// What the clerk types is what the register keeps: the wider name and class sets, the hint of a dropped
// character, stored texts shown as stored and from their start.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "add_page_fixture.h"
#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "register/record_pages_fixture.h"
#include "support/typing.h"

using namespace testing_support;

// Names of two parts and with an apostrophe are stored as typed (a space that ends the box separates nothing and is
// not kept), found by search typed the same way, and the same child typed again is the same child.
TEST_F(AddPageTest, NamesWithVHyphensSpacesAndApostrophesAreStoredAsTypedAndFoundBySearch)
{
    useDatabase({});
    const struct
    {
        QString firstName;
        QString lastName;
        QString schoolClass;
        QString storedFirstName;
        QString storedLastName;
    } cases[] = {
        {"violetta", QStringLiteral("wiśniewska-żak"), "iv", "VIOLETTA", QStringLiteral("WIŚNIEWSKA-ŻAK")},
        {"vanessa", "nowak-kowalska", "8", "VANESSA", "NOWAK-KOWALSKA"},
        {"ewa", "vogel", "vi", "EWA", "VOGEL"},
        {"ola", "kos", "1", "OLA", "KOS"},
        {"zofia", "kowalska nowak", "2", "ZOFIA", "KOWALSKA NOWAK"},
        {"sean", "o'connor", "3", "SEAN", "O'CONNOR"},
        {"mar'iana", QStringLiteral("kowalczuk "), "4", "MAR'IANA", "KOWALCZUK"},
        {"anna maria ", "  de  la cruz", "5", "ANNA MARIA", "DE LA CRUZ"},
    };
    int number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastName.toStdString());
        Entry entry;
        entry.firstName = c.firstName;
        entry.lastName = c.lastName;
        entry.schoolClass = c.schoolClass;
        entry.number = QString::number(number++);
        fill(entry);
        w.dialogs.clear();
        pressSave();
        ASSERT_EQ(w.dialogs.texts(), QStringList{QStringLiteral("Wniosek został dodany do bazy!!!")});
        const baza::RecordValues saved = storedValues().back();
        EXPECT_EQ(saved.firstName, platform::toStored(c.storedFirstName));
        EXPECT_EQ(saved.lastName, platform::toStored(c.storedLastName));
        EXPECT_EQ(saved.schoolClass, platform::toStored(c.schoolClass.toUpper()));

        // Typed again, with or without the space at the end, under another number: the same child.
        entry.lastName = c.storedLastName.toLower() + QStringLiteral(" ");
        entry.number = QString::number(100 + number);
        fill(entry);
        w.dialogs.clear();
        pressSave();
        EXPECT_EQ(w.dialogs.texts(), QStringList{QStringLiteral("Ta osoba już jest zarejestrowana!")});

        clickSideButton(4);
        click("Button11");
        retype("Edit10", c.lastName);
        retype("Edit11", c.firstName);
        QTest::keyClick(edit("Edit11"), Qt::Key_Return);
        EXPECT_EQ(column(1), QStringList{c.storedLastName});
        EXPECT_EQ(column(0), QStringList{c.storedFirstName});
        clickSideButton(1);
    }
}

TEST_F(AddPageTest, ADroppedCharacterShowsWhatTheBoxTakesUntilTheNextAcceptedKey)
{
    const struct
    {
        const char* box;
        RegisterWindow::Page page;
        QString dropped;
        QString accepted;
        QString hint;
    } cases[] = {
        {"Edit1", RegisterWindow::AddTab, "1", "a",
         QStringLiteral("Tylko litery, łącznik (-), spacja i apostrof ('), te dwa tylko po literze")},
        {"Edit2", RegisterWindow::AddTab, " ", "b",
         QStringLiteral("Tylko litery, łącznik (-), spacja i apostrof ('), te dwa tylko po literze")},
        {"Edit3", RegisterWindow::AddTab, "x", "v", QStringLiteral("Tylko cyfry, I, V i łącznik (-)")},
        {"Edit5", RegisterWindow::AddTab, "a", "7", QStringLiteral("Tylko cyfry")},
        {"Edit10", RegisterWindow::SearchTab, "?", "*",
         QStringLiteral("Tylko litery, łącznik (-), spacja, apostrof (') i gwiazdka (*); spacja i apostrof tylko po "
                        "literze")},
        {"Edit9", RegisterWindow::SearchTab, "-", "*", QStringLiteral("Tylko cyfry i gwiazdka (*)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        w.registerWindow->setActivePage(c.page);
        retype(c.box, "");
        QLineEdit* box = edit(c.box);
        auto* hint = w.registerWindow->findChild<QLabel*>(QString::fromLatin1(c.box) + QStringLiteral("Hint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_FALSE(hint->isVisible());
        typeText(box, c.dropped);
        EXPECT_EQ(box->text(), "");
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), c.hint);
        // Beside the box, in the same window, and no box to be closed.
        EXPECT_TRUE(w.dialogs.boxes.empty());
        EXPECT_EQ(hint->window(), w.registerWindow.get());
        EXPECT_LE(std::abs(hint->mapToGlobal(QPoint()).y() - box->mapToGlobal(QPoint(0, box->height())).y()), 2);
        typeText(box, c.accepted);
        EXPECT_EQ(box->text(), c.accepted.toUpper());
        EXPECT_FALSE(hint->isVisible());
    }
    // A key that the box does not take, typed over a selection, leaves the selection as it was.
    w.registerWindow->setActivePage(RegisterWindow::AddTab);
    retype("Edit3", "iv");
    edit("Edit3")->selectAll();
    typeText(edit("Edit3"), "x");
    EXPECT_EQ(edit("Edit3")->text(), "IV");
    EXPECT_EQ(edit("Edit3")->selectedText(), "IV");
    EXPECT_TRUE(w.registerWindow->findChild<QLabel*>(QStringLiteral("Edit3Hint"))->isVisible());
    typeText(edit("Edit3"), "8");
    EXPECT_EQ(edit("Edit3")->text(), "8");
    // Text the program puts into a box is filtered without a word.
    w.registerWindow->setActivePage(RegisterWindow::AddTab);
    edit("Edit1")->setText(QStringLiteral("A1"));
    EXPECT_FALSE(w.registerWindow->findChild<QLabel*>(QStringLiteral("Edit1Hint"))->isVisible());
}

namespace {

using StoredTextsTest = RecordPagesTest;

} // namespace

TEST_F(StoredTextsTest, ControlCharactersStoredAreShownAndSavedBackAsStoredAndLongTextsShowTheirStart)
{
    baza::RequestRecord record = fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9");
    baza::RecordValues values = baza::recordValues(record);
    values.remarks = "Pilne\tdo 15.03";
    values.decision = std::string(60, 'D') + " koniec decyzji";
    values.examReason = "Powod\tz tabulatorem " + std::string(70, 'x');
    values.district = "Rejon\tA\r\n" + std::string(150, 'r');
    values.attachments = std::string(40, 'z') + "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8";
    record = baza::buildRecord(values, "9");
    w.registerWindow->schools().setNames({"SP 1"});
    openDatabase({record});
    clickSideButton(3);
    doubleClickRow(0);

    EXPECT_EQ(edit("ed17")->text(), QStringLiteral("Pilne\tdo 15.03"));
    EXPECT_EQ(control<platform::MemoBox>("me2")->storedText(), platform::fromStored(values.district));
    for (const char* name : {"ed18", "Edit17", "ed17"})
        EXPECT_EQ(edit(name)->cursorPosition(), 0) << name;
    for (const char* name : {"me1", "me2", "me3"}) {
        EXPECT_EQ(memo(name)->textCursor().position(), 0) << name;
        EXPECT_EQ(memo(name)->verticalScrollBar()->value(), 0) << name;
    }

    // Typing elsewhere in the box keeps the stored tab; a pasted one is dropped.
    QLineEdit* remarks = edit("ed17");
    remarks->setFocus();
    remarks->setCursorPosition(remarks->text().size());
    QTest::keyClicks(remarks, "!");
    EXPECT_EQ(remarks->text(), QStringLiteral("Pilne\tdo 15.03!"));
    QApplication::clipboard()->setText(QStringLiteral("\tX"));
    QTest::keyClick(remarks, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(remarks->text(), QStringLiteral("Pilne\tdo 15.03!X"));

    w.dialogs.answer(true);
    click("Button1");
    const baza::RecordValues saved = storedValues().at(0);
    EXPECT_EQ(saved.remarks, "Pilne\tdo 15.03!X");
    EXPECT_EQ(saved.examReason, values.examReason);
    EXPECT_EQ(saved.district, values.district);
    EXPECT_EQ(saved.decision, values.decision);
}

// A school name from the file goes into the change box as the file holds it, shown from its start.
TEST_F(StoredTextsTest, ASchoolNameReadFromTheFileIsShownAsStored)
{
    w.useSchools({QStringLiteral("SP\t1 im. Mikołaja Kopernika")});
    w.registerWindow->setActivePage(RegisterWindow::SchoolTab);
    auto* list = control<QListWidget>("ListBox1");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(edit("Edit8")->text(), QStringLiteral("SP\t1 im. Mikołaja Kopernika"));
    EXPECT_EQ(edit("Edit8")->cursorPosition(), 0);
}

// The change page takes the same names as the add page, and the search finds the changed application by them.
TEST_F(StoredTextsTest, AChangedNameWithASpaceAndAnApostropheIsStoredAndFound)
{
    w.registerWindow->schools().setNames({"SP 1"});
    openDatabase({fullRecord("ADAM", "NOWAK", "2002-01-01", "SP 1", "9")});
    clickSideButton(3);
    doubleClickRow(0);
    retype("Edit12", QStringLiteral("mar'iana"));
    retype("Edit13", QStringLiteral("kowalska  o'connor "));
    EXPECT_EQ(edit("Edit13")->text(), QStringLiteral("KOWALSKA O'CONNOR "));
    w.dialogs.answer(true);
    QTest::keyClick(edit("Edit13"), Qt::Key_Return);
    const baza::RecordValues saved = storedValues().at(0);
    EXPECT_EQ(saved.firstName, "MAR'IANA");
    EXPECT_EQ(saved.lastName, "KOWALSKA O'CONNOR");
    EXPECT_EQ(baza::fieldText(storedRecords().at(0).number), "9");

    clickSideButton(4);
    click("Button11");
    retype("Edit10", QStringLiteral("kowalska o'connor"));
    QTest::keyClick(edit("Edit10"), Qt::Key_Return);
    EXPECT_EQ(column(0), QStringList{QStringLiteral("MAR'IANA")});
    EXPECT_EQ(column(1), QStringList{QStringLiteral("KOWALSKA O'CONNOR")});
}
