/*
 * Drives the show page's save through its widgets and checks the outcome on the screen and in the
 * database file. A test opens a list row, retypes some boxes, sets the answer for the question
 * box, then presses "Zapisz zmiany". Afterwards it compares the dialogs shown, the state of the
 * page and the stored records with what it expects. The tests share a fixture that opens a
 * database of three known records before each one, so a refused or failed save can be checked by
 * comparing the file with those same records.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "register/record_pages_fixture.h"
#include "register/school_page.h"
#include "support/db_fixture.h"
#include "support/temp_dir.h"
#include "session/storage_texts.h"

using namespace testing_support;

namespace {

const QString question = QStringLiteral("Czy na pewno chcesz zapisać zmiany we wniosku?");

class ShowPageSaveTest : public RecordPagesTest
{
protected:
    // Runs after the members are built, so the records in stored are ready to be written here. The
    // school names leave out "sp 1", the school of the third record, which differs from "SP 1" in
    // letter case alone.
    void SetUp() override
    {
        w.registerWindow->schools().setNames({"SP 1", "SP 2", "SP 3"});
        w.clock.value = QDateTime(QDate(2008, 6, 1), QTime(9, 0));
        openDatabase(stored);
    }

    // Opens the row as a user does: to the list with its side button, then a double click.
    void open(int row)
    {
        // Going to the list first makes the helper work from whichever page the test is on, also
        // in loops where a refused save has left the show page open. The ASSERT ends this helper
        // and not the test that called it, so later failures in the same test may follow from this
        // one.
        clickSideButton(3);
        doubleClickRow(row);
        ASSERT_TRUE(button("Button1")->isEnabled());
    }

    // Sets the four values that together make up an application's key. The number in Edit16 is not
    // part of it.
    void changeKey(const QString& firstName, const QString& lastName, const QDate& birthDate, const QString& school)
    {
        retype("Edit12", firstName);
        retype("Edit13", lastName);
        setDate("DateTimePicker3", birthDate);
        choose("ComboBox5", school);
    }

    // Gives one string for each record, in the order storedRecords() reads them back. Compared
    // with bytesOf(), it therefore catches a moved, added or lost record as well as a changed one.
    std::vector<std::string> storedBytes() const
    {
        std::vector<std::string> bytes;
        for (const baza::RequestRecord& record : storedRecords())
            bytes.push_back(recordBytes(record));
        return bytes;
    }

    std::vector<std::string> bytesOf(const std::vector<baza::RequestRecord>& records) const
    {
        std::vector<std::string> bytes;
        for (const baza::RequestRecord& record : records)
            bytes.push_back(recordBytes(record));
        return bytes;
    }

    // The first names are in alphabetical order, the order the list shows, so at the start list
    // row n is also record n of the file. The numbers 9, 4 and 6 follow neither order, so a number
    // mixed up with a position would be noticed.
    const std::vector<baza::RequestRecord> stored = {fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9"),
                                                     fullRecord("EWA", "EFG", "2003-04-05", "SP 2", "4"),
                                                     fullRecord("OLA", "OPQ", "2004-01-01", "sp 1", "6")};
};

} // namespace

TEST_F(ShowPageSaveTest, ChangedKeyRewritesTheApplicationInPlaceUnderItsNumber)
{
    // BEATA still sorts between ADAM and OLA, so the renamed application keeps row 1 in the list
    // as well as its place in the file.
    open(1);
    changeKey("BEATA", "BRZOZA", QDate(2003, 5, 6), "SP 3");
    retypeMemo("me1", "Ojciec\nul. Długa 1");
    setDate("DateTimePicker5", QDate(2007, 1, 1));
    retype("Edit14", "VII");
    retype("ed18", "Opinia");
    retype("Edit17", "Trudności w nauce");
    choose("ComboBox6", "Archiwum");
    retypeMemo("me2", "Rejon A\nRejon B");
    retypeMemo("me3", "");
    retype("ed17", "Pilne");
    // The number box cannot be typed into; the number saved is the one the application had.
    QTest::keyClicks(edit("Edit16"), "77");
    EXPECT_TRUE(edit("Edit16")->isReadOnly());
    EXPECT_EQ(edit("Edit16")->text(), "4");
    // The answer has to be set before the click: the question opens and is answered while click()
    // runs, and the checks after it already see the finished save.
    w.dialogs.answer(true);
    click("Button1");

    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"question", question}}));
    baza::RecordValues expected;
    expected.firstName = "BEATA";
    expected.lastName = "BRZOZA";
    // The memo's "\n" is stored as "\r\n". Texts with Polish letters go through toStored() to get
    // the form the file holds, while plain ASCII values are written here as they are.
    expected.applicant = platform::toStored("Ojciec\r\nul. Długa 1");
    expected.birthDate = "2003-05-06";
    expected.school = "SP 3";
    // "VII" was typed above, but only its first two characters reach the record.
    expected.schoolClass = "VI";
    expected.receivedDate = "2007-01-01";
    expected.examReason = platform::toStored("Trudności w nauce");
    expected.decision = "Opinia";
    expected.status = "Archiwum";
    expected.district = "Rejon A\r\nRejon B";
    expected.attachments = "";
    expected.remarks = "Pilne";
    // The whole file is compared: record 1 is rebuilt with its old number "4", and its neighbours
    // must be the same bytes as before.
    EXPECT_EQ(storedBytes(), bytesOf({stored[0], baza::buildRecord(expected, "4"), stored[2]}));

    // The list is filled again and shown, the row at the old position selected; the page is emptied.
    EXPECT_EQ(column(0), (QStringList{"ADAM", "BEATA", "OLA"}));
    EXPECT_EQ(list().countLabel()->text(), "3");
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ListTab);
    EXPECT_EQ(w.registerWindow->pressedSideButton(), RegisterWindow::ShowTab);
    EXPECT_EQ(view()->currentRow(), 1);
    EXPECT_EQ(view()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view()->selectionModel()->selectedRows().value(0).row(), 1);
    // The focus the register window gives back when the busy window has let go of the activation.
    EXPECT_EQ(w.registerWindow->focusWidget(), view());
    EXPECT_EQ(edit("Edit12")->text(), "");
    EXPECT_EQ(picker("DateTimePicker5")->date(), QDate(2007, 1, 1));
    EXPECT_FALSE(button("Button1")->isEnabled());
    EXPECT_FALSE(w.busyWindow->isVisible());
}

// The changed application is selected in the list filled again, wherever its new name puts it, also when it was
// opened from search results: Enter then opens the same child again, never the one at the old row.
TEST_F(ShowPageSaveTest, TheChangedApplicationStaysSelectedAlsoAfterASearch)
{
    // Renaming ADAM to ZENON moves the application from row 0 to row 2, so a selection kept by row
    // number would land on EWA.
    open(0);
    retype("Edit12", "ZENON");
    w.dialogs.answer(true);
    click("Button1");
    EXPECT_EQ(column(0), (QStringList{"EWA", "OLA", "ZENON"}));
    EXPECT_EQ(view()->currentRow(), 2);
    EXPECT_EQ(view()->selectionModel()->selectedRows().value(0).row(), 2);

    // Opens ZENON before searching, so the page last held another application than the one the
    // search is about to find.
    open(2);
    clickSideButton(4);
    retype("Edit10", "EFG");
    click("Button10");
    ASSERT_EQ(column(0), QStringList{"EWA"});
    doubleClickRow(0);
    ASSERT_EQ(edit("Edit12")->text(), "EWA");
    retype("ed17", "Po wyszukaniu");
    w.dialogs.answer(true);
    click("Button1");
    EXPECT_EQ(column(0), (QStringList{"EWA", "OLA", "ZENON"}));
    EXPECT_EQ(view()->currentRow(), 0);
    EXPECT_EQ(view()->selectionModel()->selectedRows().value(0).row(), 0);
    // List and file no longer run in the same order: the file still holds ZENON, EWA, OLA, while
    // the list shows EWA, OLA, ZENON. EWA is therefore row 0 of the list but record 1 of the file.
    EXPECT_EQ(baza::fieldText(storedRecords()[1].remarks), "Po wyszukaniu");

    // Enter on the list opens the child just changed.
    w.dialogs.clear();
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(edit("Edit12")->text(), "EWA");
    EXPECT_EQ(edit("ed17")->text(), "Po wyszukaniu");
}

TEST_F(ShowPageSaveTest, KeyOfAnotherApplicationIsRefused)
{
    // Each case retypes the key of the first application, ADAM with number 9. A key counts as
    // taken only when all four parts match another record: a different school or a birth date one
    // day later is enough to pass, and the application's own key does not count against it.
    const struct
    {
        const char* what;
        QString firstName;
        QString lastName;
        QDate birthDate;
        QString school;
        bool refused;
    } cases[] = {
        {"another application's key", "EWA", "EFG", QDate(2003, 4, 5), "SP 2", true},
        {"the same but another school", "EWA", "EFG", QDate(2003, 4, 5), "SP 3", false},
        {"the same but another birth date", "EWA", "EFG", QDate(2003, 4, 6), "SP 2", false},
        {"the key it had", "ADAM", "ABC", QDate(2002, 1, 1), "SP 1", false},
        // The stored "sp 1" of the third application is another school than the entry "SP 1".
        {"another's key but the school's letter case", "OLA", "OPQ", QDate(2004, 1, 1), "SP 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An accepted case rewrites the first record, so each case starts from the original three
        // again.
        openDatabase(stored);
        w.dialogs.clear();
        open(0);
        changeKey(c.firstName, c.lastName, c.birthDate, c.school);
        // No answer is set for a refused key because the question must not come up: the key is
        // checked first, and the information box is the only one shown.
        if (c.refused) {
            click("Button1");
            EXPECT_EQ(w.dialogs.boxes,
                      (std::vector<Box>{{"information", QStringLiteral("Ta osoba już jest zarejestrowana!")}}));
            EXPECT_EQ(storedBytes(), bytesOf(stored));
            EXPECT_EQ(edit("Edit12")->text(), c.firstName);
            EXPECT_EQ(edit("Edit16")->text(), "9");
            EXPECT_EQ(control<QComboBox>("ComboBox5")->currentText(), c.school);
            EXPECT_TRUE(button("Button1")->isEnabled());
            EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ShowTab);
            EXPECT_FALSE(w.busyWindow->isVisible());
            continue;
        }
        w.dialogs.answer(true);
        click("Button1");
        EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"question", question}}));
        const std::vector<baza::RequestRecord> after = storedRecords();
        ASSERT_EQ(after.size(), 3u);
        EXPECT_EQ(platform::fromStored(baza::fieldText(after[0].firstName)), c.firstName);
        EXPECT_EQ(baza::fieldText(after[0].birthDate), c.birthDate.toString("yyyy-MM-dd").toStdString());
        EXPECT_EQ(platform::fromStored(baza::fieldText(after[0].school)), c.school);
        EXPECT_EQ(baza::fieldText(after[0].number), "9");
        EXPECT_EQ(recordBytes(after[1]), recordBytes(stored[1]));
        EXPECT_EQ(recordBytes(after[2]), recordBytes(stored[2]));
        EXPECT_FALSE(button("Button1")->isEnabled());
    }
}

// Enter has to take the same path as the button, question included. After a No the typed text
// stays on the page and the button stays enabled, so the clerk can carry on from there.
TEST_F(ShowPageSaveTest, AnsweringNoChangesNothing)
{
    open(1);
    retype("Edit17", "Inny powód");
    w.dialogs.answer(false);
    // Enter in an edit box presses "Zapisz zmiany".
    QTest::keyClick(edit("Edit17"), Qt::Key_Return);
    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"question", question}}));
    EXPECT_EQ(storedBytes(), bytesOf(stored));
    EXPECT_EQ(edit("Edit17")->text(), "Inny powód");
    EXPECT_EQ(edit("Edit12")->text(), "EWA");
    EXPECT_TRUE(button("Button1")->isEnabled());
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ShowTab);
}

// The checks do not stop at the first failure: each one that fails adds its own line. They come
// before the question, so no dialog box appears, only the window with the lines.
TEST_F(ShowPageSaveTest, FailedChecksListTheirLinesInOrderAndSaveNothing)
{
    open(0);
    retype("Edit12", "");
    retype("Edit14", "");
    setDate("DateTimePicker3", QDate(1979, 12, 31));
    click("Button1");
    EXPECT_EQ(w.formErrors->lines(), (QStringList{QStringLiteral("Pole \"imię\" nie może być puste!"),
                                                  QStringLiteral("Pole \"klasa\" nie może być puste!"),
                                                  QStringLiteral("Data urodzenia dziecka jest nieprawidłowa!")}));
    EXPECT_TRUE(w.formErrors->isVisible());
    EXPECT_TRUE(w.dialogs.boxes.empty());
    EXPECT_EQ(storedBytes(), bytesOf(stored));
    closeFormErrors();
    EXPECT_TRUE(button("Button1")->isEnabled());
    EXPECT_EQ(edit("Edit13")->text(), "ABC");

    // An application whose school left the list opens with no school chosen.
    w.registerWindow->schools().setNames({"SP 2", "SP 3"});
    open(0);
    EXPECT_EQ(control<QComboBox>("ComboBox5")->currentIndex(), -1);
    click("Button1");
    EXPECT_EQ(w.formErrors->lines(), QStringList{QStringLiteral("Pole \"szkoła\" nie może być puste!")});
    closeFormErrors();
    EXPECT_EQ(storedBytes(), bytesOf(stored));
}

TEST_F(ShowPageSaveTest, DatesEqualToTheirBoundsPassADayEarlierFails)
{
    // An empty line marks a date that must be saved. Both bounds are inclusive: a birth date of
    // 1980-01-01 passes and 1979-12-31 fails, and a date received of 2007-01-01 passes and
    // 2006-12-31 fails.
    const struct
    {
        const char* picker;
        QDate date;
        QString line;
    } cases[] = {
        {"DateTimePicker3", QDate(1980, 1, 1), {}},
        {"DateTimePicker3", QDate(1979, 12, 31), QStringLiteral("Data urodzenia dziecka jest nieprawidłowa!")},
        {"DateTimePicker5", QDate(2007, 1, 1), {}},
        {"DateTimePicker5", QDate(2006, 12, 31), QStringLiteral("Data wpływu jest nieprawidłowa!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        // The database is not reset between cases, so dates that passed stay stored. Opening the
        // row again drops a refused date still in its box; otherwise the 1979-12-31 of the second
        // case would make the third fail too.
        open(1);
        setDate(c.picker, c.date);
        if (c.line.isEmpty())
            w.dialogs.answer(true);
        click("Button1");
        if (!c.line.isEmpty()) {
            EXPECT_EQ(w.formErrors->lines(), QStringList{c.line});
            closeFormErrors();
            continue;
        }
        EXPECT_TRUE(w.formErrors->lines().isEmpty());
        const baza::RequestRecord saved = storedRecords()[1];
        const std::string text = c.date.toString("yyyy-MM-dd").toStdString();
        // Turning one side into std::string makes this compare the characters of the names, not
        // two pointers.
        EXPECT_EQ(baza::fieldText(c.picker == std::string("DateTimePicker3") ? saved.birthDate : saved.receivedDate),
                  text);
    }
}

// A save that fails keeps what the clerk typed, says why, and lets the clerk save again; nothing else ends.
TEST_F(ShowPageSaveTest, FileGoneAtTheSaveKeepsTheTypedChange)
{
    // The file is there until the question appears, so whatever the save does before asking
    // succeeds, and the loss is met only after the Yes.
    open(1);
    retype("Edit17", "Zmiana");
    QSignalSpy closed(w.registerWindow.get(), &RegisterWindow::closed);
    // The file goes while the question is on the screen.
    w.dialogs.onBox([&](const Box& box) {
        if (box.kind == "question")
            std::remove(databasePath().c_str());
    });
    w.dialogs.answer(true);
    click("Button1");
    // One warning, which names the file.
    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"question", question},
                                                 {"warning", storage_texts::wording(baza::Note(baza::Problem::Missing,
                                                                                               {}, databasePath()))}}));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(w.registerWindow->isVisible());
    EXPECT_FALSE(w.busyWindow->isVisible());
    EXPECT_EQ(edit("Edit17")->text(), "Zmiana");
    EXPECT_TRUE(button("Button1")->isEnabled());
    // The failed save must not leave a new file in place of the missing one.
    EXPECT_FALSE(fileExists(databasePath()));
}

TEST_F(ShowPageSaveTest, AFailedWriteOfTheChangeKeepsThePageAndASecondSaveStoresIt)
{
    // Each step of the save made to fail in turn, until one fails with its cause (as a folder that may not be
    // written or a full disk fail the journal's creation).
    open(1);
    retype("Edit17", "Zmiana");
    QSignalSpy closed(w.registerWindow.get(), &RegisterWindow::closed);
    bool failedOnce = false;
    // The page keeps the typed change after each failure, so the next round just clicks again. A
    // round that fails in some other way than the expected warning moves the fault one step on,
    // and 39 rounds is the limit.
    for (int step = 1; step < 40 && !failedOnce; ++step) {
        SCOPED_TRACE(step);
        baza::FaultPlan faults{step};
        w.registerWindow->setFaultPlan(&faults);
        w.dialogs.clear();
        w.dialogs.answer(true);
        click("Button1");
        // The window holds a pointer to a plan that lives for one round only, so it must be taken
        // back before the round ends.
        w.registerWindow->setFaultPlan(nullptr);
        if (w.dialogs.boxes.size() == 2 && w.dialogs.boxes[1].kind == "warning" &&
            w.dialogs.boxes[1].text.startsWith(QStringLiteral("Błąd zapisu/odczytu!\n")))
            failedOnce = true;
        // This also stops the loop if a save gets through despite the plan, because "Zmiana" would
        // then be in the file.
        ASSERT_EQ(storedBytes(), bytesOf(stored)) << "a failed step leaves the file as it was";
    }
    ASSERT_TRUE(failedOnce);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(edit("Edit17")->text(), "Zmiana");
    EXPECT_TRUE(button("Button1")->isEnabled());
    w.dialogs.clear();
    w.dialogs.answer(true);
    click("Button1");
    EXPECT_EQ(shown(w.dialogs), std::vector<std::string>{box("question", question)});
    EXPECT_EQ(baza::fieldText(storedRecords()[1].examReason), "Zmiana");
}

// Unlike a file lost during the question, this one is missed by the key check, so the warning
// comes alone and the question is never asked.
TEST_F(ShowPageSaveTest, FileGoneBeforeAChangedKeyIsCheckedSavesNothing)
{
    open(1);
    retype("Edit12", "ELA");
    std::remove(databasePath().c_str());
    click("Button1");
    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"warning", storage_texts::wording(baza::Note(baza::Problem::Missing,
                                                                                               {}, databasePath()))}}));
    EXPECT_TRUE(w.registerWindow->isVisible());
    EXPECT_EQ(edit("Edit12")->text(), "ELA");
    EXPECT_TRUE(button("Button1")->isEnabled());
    EXPECT_FALSE(w.busyWindow->isVisible());
}

// Only the names are EWA's; the birth date and school are still ADAM's, so the key is free and a
// complete check would lead to the question. The warning in its place shows that a check cut short
// is not taken to mean that no other application has the key.
TEST_F(ShowPageSaveTest, KeyCheckThatCouldNotReadEveryRecordSavesNothing)
{
    open(0);
    retype("Edit12", "EWA");
    retype("Edit13", "EFG");
    // Another program wrote the file, so the check reads it whole: open, size, then the read of the records.
    QApplication::processEvents();
    touchFile(databasePath());
    baza::FaultPlan faults{3};
    w.registerWindow->setFaultPlan(&faults);
    click("Button1");
    w.registerWindow->setFaultPlan(nullptr);
    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"warning", "Błąd zapisu!"}}));
    EXPECT_EQ(storedBytes(), bytesOf(stored));
    EXPECT_EQ(edit("Edit12")->text(), "EWA");
    EXPECT_TRUE(button("Button1")->isEnabled());
    EXPECT_FALSE(w.busyWindow->isVisible());
}
