/*
 * Checks what a double click on a list row does to the show page: the record is read from the
 * database file, its fields fill the boxes, its identity is kept as the opened key, and the save
 * button becomes enabled. The other tests make the opening fail or change its surroundings: a
 * missing record or file, a damaged date, a locked file, a changed school list. Tests that alter
 * the file do so after the list is filled, so the list still shows the old state when the row is
 * clicked. A row can be clicked only while the list page is active, and a successful opening
 * leaves it.
 */
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "register/record_pages_fixture.h"
#include "register/school_page.h"
#include "register/show_page.h"
#include "storage/file.h"
#include "support/db_fixture.h"
#include "support/modal_answers.h"
#include "support/typing.h"
#include "session/storage_texts.h"

using namespace testing_support;

namespace {

class ShowPageOpenTest : public RecordPagesTest
{
protected:
    void SetUp() override
    {
        w.useSchools({"SP 1", "SP 2"});
        // Differs from the dates in the records and from 1 January 2007, so a test can tell
        // whether the date received came from the clock.
        w.clock.value = QDateTime(QDate(2007, 3, 15), QTime(10, 30));
    }

    // Every box of the page is empty and nothing is chosen; the dates are as given.
    void expectEmpty(const QDate& receivedDate) const
    {
        for (const char* name : {"Edit12", "Edit13", "Edit14", "ed18", "Edit17", "Edit16", "ed17"})
            EXPECT_EQ(edit(name)->text(), "") << name;
        for (const char* name : {"me1", "me2", "me3"})
            EXPECT_EQ(control<platform::MemoBox>(name)->toPlainText(), "") << name;
        EXPECT_EQ(control<QComboBox>("ComboBox5")->currentIndex(), -1);
        EXPECT_EQ(control<QComboBox>("ComboBox6")->currentIndex(), -1);
        EXPECT_EQ(picker("DateTimePicker3")->date(), QDate(1980, 1, 1));
        // At the start this is the clock's day, 15 March 2007; after an opening that finds no
        // record it is 1 January 2007.
        EXPECT_EQ(picker("DateTimePicker5")->date(), receivedDate);
        EXPECT_FALSE(button("Button1")->isEnabled());
    }
};

} // namespace

TEST_F(ShowPageOpenTest, StartState)
{
    EXPECT_EQ(w.registerWindow->groupBox(5)->title(), "Pokaż/zmień wniosek");
    expectEmpty(QDate(2007, 3, 15));
    // SetUp has already given the school names, but they reach this box only when an application
    // is opened; the two status entries are there from the start.
    EXPECT_EQ(control<QComboBox>("ComboBox5")->count(), 0);
    EXPECT_EQ(static_cast<platform::ChoiceBox*>(control<QComboBox>("ComboBox6"))->items(),
              (QStringList{"Poradnia", "Archiwum"}));
    const std::pair<const char*, int> limits[] = {{"Edit12", 20},  {"Edit13", 20}, {"Edit14", 2}, {"ed18", 100},
                                                  {"Edit17", 100}, {"Edit16", 5},  {"ed17", 100}};
    for (const auto& [name, limit] : limits)
        EXPECT_EQ(edit(name)->maxLength(), limit) << name;
    for (const char* name : {"me1", "me2", "me3"})
        EXPECT_EQ(control<platform::MemoBox>(name)->maxStored(), 180) << name;
    EXPECT_EQ(button("Button1")->text(), "&Zapisz zmiany");
    EXPECT_EQ(button("Button6")->text(), QStringLiteral("W&yczyść"));
}

TEST_F(ShowPageOpenTest, DoubleClickOpensTheRowWithEveryField)
{
    // The list sorts by first name, not by file order. Ł has a higher character code than Z, so a
    // plain comparison of codes would put ŁUCJA last instead of in the middle.
    openDatabase({fullRecord("ZOFIA", "ZIEL", "2000-01-01", "SP 2", "3"),
                  fullRecord("ŁUCJA", "ŻAK", "2001-02-03", "sp 1", "12", "ARCHIWUM"),
                  fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9")});
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    // The list's button is pressed first, so that the check after the double click shows the
    // opening itself moved it to ShowTab.
    w.registerWindow->pressSideButton(RegisterWindow::ListTab);
    ASSERT_EQ(column(0), (QStringList{"ADAM", "ŁUCJA", "ZOFIA"}));
    doubleClickRow(1);

    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ShowTab);
    EXPECT_EQ(w.registerWindow->pressedSideButton(), RegisterWindow::ShowTab);
    EXPECT_TRUE(button("Button1")->isEnabled());
    EXPECT_FALSE(w.busyWindow->isVisible());
    const std::pair<const char*, QString> texts[] = {
        {"Edit12", "ŁUCJA"}, {"Edit13", "ŻAK"},      {"Edit14", "II"},     {"Edit17", "Powód 12"},
        {"Edit16", "12"},    {"ed18", "Decyzja 12"}, {"ed17", "Uwagi 12"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(edit(name)->text(), text) << name;
    EXPECT_EQ(control<platform::MemoBox>("me1")->toPlainText(), "Matka ŻAK\ntel. 123");
    // The box shows a line break as a single line feed, while the text for the file keeps carriage
    // return and line feed.
    EXPECT_EQ(control<platform::MemoBox>("me1")->storedText(), "Matka ŻAK\r\ntel. 123");
    EXPECT_EQ(control<platform::MemoBox>("me2")->toPlainText(), "Rejon 12");
    EXPECT_EQ(control<platform::MemoBox>("me3")->toPlainText(), "Załącznik 12");
    EXPECT_EQ(picker("DateTimePicker3")->date(), QDate(2001, 2, 3));
    // The record's own date received, not the clock's 15 March.
    EXPECT_EQ(picker("DateTimePicker5")->date(), QDate(2007, 2, 12));
    // The stored school and status are found among the entries whatever their letter case.
    EXPECT_EQ(static_cast<platform::ChoiceBox*>(control<QComboBox>("ComboBox5"))->items(),
              (QStringList{"SP 1", "SP 2"}));
    EXPECT_EQ(control<QComboBox>("ComboBox5")->currentText(), "SP 1");
    EXPECT_EQ(control<QComboBox>("ComboBox6")->currentText(), "Archiwum");
    // The key keeps the values as the record stores them: names in the stored encoding and the
    // school as "sp 1", although the box shows the entry "SP 1".
    const ShowPage::EditKey& key = w.registerWindow->showPage().openedKey();
    EXPECT_EQ(key.firstName, platform::toStored("ŁUCJA"));
    EXPECT_EQ(key.lastName, platform::toStored("ŻAK"));
    EXPECT_EQ(key.birthDate, "2001-02-03");
    EXPECT_EQ(key.school, "sp 1");
    EXPECT_EQ(key.number, "12");
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(ShowPageOpenTest, GuestDoubleClickOpensNothing)
{
    openDatabase({fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9")}, false);
    // With the rows cleared, the row clicked below can come only from the search, which still
    // works here.
    list().clearRows();
    w.registerWindow->setActivePage(RegisterWindow::SearchTab);
    click("Button10");
    ASSERT_EQ(column(0), QStringList{"ADAM"});
    ASSERT_EQ(w.registerWindow->activePage(), RegisterWindow::ListTab);
    doubleClickRow(0);
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ListTab);
    EXPECT_EQ(edit("Edit12")->text(), "");
    // Not even the key is taken over, so the refusal comes before any part of the record reaches
    // the page.
    EXPECT_EQ(w.registerWindow->showPage().openedKey().firstName, "");
    EXPECT_FALSE(button("Button1")->isEnabled());
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(ShowPageOpenTest, DoubleClickBelowTheRowsOpensNothing)
{
    openDatabase({fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9")});
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    // A row is selected first, so the test also covers a double click below the rows that has to
    // drop an existing selection.
    clickRow(0);
    const QRect last = view()->visualRect(list().model()->index(0, 1));
    // Same column as the last row but 40 pixels under its lower edge; the missing selection
    // afterwards confirms that the click hit no row.
    doubleClickAt(QPoint(last.center().x(), last.bottom() + 40));
    ASSERT_FALSE(view()->selectionModel()->hasSelection());
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ListTab);
    EXPECT_EQ(edit("Edit12")->text(), "");
    EXPECT_FALSE(button("Button1")->isEnabled());
}

TEST_F(ShowPageOpenTest, ApplicationGoneFromTheFileRefreshesTheListAndOpensNothing)
{
    const std::vector<baza::RequestRecord> records = {fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9"),
                                                      fullRecord("EWA", "EFG", "2002-01-01", "SP 1", "4"),
                                                      fullRecord("OLA", "OPQ", "2002-01-01", "SP 1", "6")};
    openDatabase(records);
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    // Another copy of the program changed the file since the list was filled.
    writeDatabase(databasePath(), "", {records[0], records[2]});
    // Row 1 still shows EWA, while the file now holds only ADAM and OLA.
    doubleClickRow(1);
    EXPECT_EQ(w.dialogs.boxes,
              (std::vector<Box>{
                  {"information", QStringLiteral("Nie znaleziono wniosku w bazie. Lista zostanie odświeżona.")}}));
    EXPECT_EQ(column(0), (QStringList{"ADAM", "OLA"}));
    EXPECT_EQ(list().countLabel()->text(), "2");
    expectEmpty(QDate(2007, 1, 1));
    EXPECT_EQ(w.registerWindow->showPage().openedKey().firstName, "");
    EXPECT_FALSE(w.busyWindow->isVisible());

    // A save attempt finds nothing to save: the button stays disabled, Enter does nothing.
    QTest::keyClick(edit("Edit12"), Qt::Key_Return);
    // Still the one message from the opening, so Enter raised neither a question nor an error.
    EXPECT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(storedRecords().size(), 2u);
}

TEST_F(ShowPageOpenTest, DeletedFileSaysSoOnceNamingTheFile)
{
    openDatabase({fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9")});
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    // Removed only after the list was filled, so it is the opening that meets the missing file.
    std::remove(databasePath().c_str());
    doubleClickRow(0);
    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"warning", storage_texts::wording(baza::Note(baza::Problem::Missing,
                                                                                               {}, databasePath()))}}));
    EXPECT_FALSE(w.busyWindow->isVisible());
    // The show page comes up although nothing could be filled in; its boxes, key and save button
    // stay as for an empty page.
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ShowTab);
    EXPECT_EQ(edit("Edit12")->text(), "");
    EXPECT_EQ(w.registerWindow->showPage().openedKey().firstName, "");
    EXPECT_FALSE(button("Button1")->isEnabled());
}

TEST_F(ShowPageOpenTest, DamagedStoredDateEndsTheFillingWhereItStands)
{
    baza::RequestRecord damaged = fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9");
    // Month 13 is stored as plain text, so the row still appears in the list and the date fails
    // only when the page needs a real one.
    baza::storeField(damaged.birthDate, "2002-13-45");
    openDatabase({damaged});
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    doubleClickRow(0);
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(w.dialogs.boxes[0].kind, "error");
    EXPECT_TRUE(w.dialogs.boxes[0].text.contains("2002-13-45"));
    // Filled before the date: first name, the key, surname, applicant. Nothing after it.
    EXPECT_EQ(edit("Edit12")->text(), "ADAM");
    // The key takes the date as text, before it is turned into a date, and so holds the damaged
    // value.
    EXPECT_EQ(w.registerWindow->showPage().openedKey().birthDate, "2002-13-45");
    EXPECT_EQ(edit("Edit13")->text(), "ABC");
    EXPECT_EQ(control<platform::MemoBox>("me1")->toPlainText(), "Matka ABC\ntel. 123");
    // A completed opening would offer SP 1 and SP 2 here; no entries means that the filling
    // stopped before the school list was copied in.
    EXPECT_EQ(control<QComboBox>("ComboBox5")->count(), 0);
    EXPECT_EQ(edit("Edit16")->text(), "");
    EXPECT_FALSE(button("Button1")->isEnabled());
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ShowTab);
    EXPECT_FALSE(w.busyWindow->isVisible());
}

TEST_F(ShowPageOpenTest, EveryOpeningOffersTheSchoolListAsItIsThen)
{
    openDatabase(
        {fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9"), fullRecord("EWA", "EK", "2001-01-01", "SP 3", "4")});
    auto* schools = static_cast<platform::ChoiceBox*>(control<QComboBox>("ComboBox5"));
    // The list page is activated each time because the opening before has left the show page in
    // front. The save button must be enabled even when the record's school is not among the
    // entries.
    auto openRow = [&](int row) {
        w.registerWindow->setActivePage(RegisterWindow::ListTab);
        doubleClickRow(row);
        EXPECT_TRUE(button("Button1")->isEnabled()) << row;
    };
    // BitBtn1 adds the school typed into Edit7; any other button acts on the school selected in
    // the list, so that one is clicked first.
    auto changeOnSchoolPage = [&](const char* name, const QString& school) {
        activate();
        w.registerWindow->setActivePage(RegisterWindow::SchoolTab);
        if (QString::fromLatin1(name) == "BitBtn1") {
            edit("Edit7")->setFocus();
            typeText(edit("Edit7"), school);
        } else {
            auto* list = control<QListWidget>("ListBox1");
            const QListWidgetItem* item = list->findItems(school, Qt::MatchExactly).value(0);
            ASSERT_NE(item, nullptr);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            // The answer has to be ready before the button is clicked, because the question
            // appears during the click.
            w.dialogs.answer(true);
        }
        click(name);
    };
    struct Step
    {
        std::function<void()> change;
        int row;
        QStringList entries;
        QString chosen;
    };
    // The steps build on one another and must run in this order. Row 0 is ADAM with SP 1, row 1 is
    // EWA with SP 3. EWA's school is blank until SP 3 is added, ADAM's becomes blank once SP 1 is
    // removed, and the last step gives the names as SP 3, SP 1 and still expects them sorted.
    const Step steps[] = {
        {[] {}, 0, {"SP 1", "SP 2"}, "SP 1"},
        {[] {}, 1, {"SP 1", "SP 2"}, ""},
        {[&] { changeOnSchoolPage("BitBtn1", "SP 3"); }, 1, {"SP 1", "SP 2", "SP 3"}, "SP 3"},
        {[] {}, 0, {"SP 1", "SP 2", "SP 3"}, "SP 1"},
        {[&] { changeOnSchoolPage("Button8", "SP 1"); }, 0, {"SP 2", "SP 3"}, ""},
        {[&] {
             w.registerWindow->schools().setNames({"SP 3", "SP 1"});
         },
         0,
         {"SP 1", "SP 3"},
         "SP 1"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i].change();
        openRow(steps[i].row);
        EXPECT_EQ(schools->items(), steps[i].entries);
        EXPECT_EQ(schools->currentText(), steps[i].chosen);
    }
    // One question in the whole run: the removal asks, while adding a school and opening with an
    // unlisted one do not.
    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"question", QStringLiteral("Usunąć szkołę z listy?")}}));
}

TEST_F(ShowPageOpenTest, OpeningReadsTheRowsOwnRecordAndFindsWhatAWalkFinds)
{
    // Enough records for a walk to take several reads; the two ADAM NOWAK records share one key.
    std::vector<baza::RequestRecord> records;
    // The filler numbers start at 100, so number 3 belongs to a single record, and OLA sorts after
    // ADAM and EWA, which keeps the three special records in rows 0 to 2.
    for (int i = 0; i < 1500; ++i)
        records.push_back(fullRecord("OLA", "FILL" + std::to_string(i), "2001-01-01", "SP 2", std::to_string(i + 100)));
    records[3] = fullRecord("ADAM", "NOWAK", "2002-01-01", "SP 1", "3");
    // Number and status differ from the record at 3, so the boxes show which of the two was
    // opened.
    records[700] = fullRecord("ADAM", "NOWAK", "2002-01-01", "SP 1", "700", "ARCHIWUM");
    records[900] = fullRecord("EWA", "EK", "2003-01-01", "SP 1", "900");
    openDatabase(records);
    ASSERT_EQ(column(0).mid(0, 3), (QStringList{"ADAM", "ADAM", "EWA"}));
    // No fault is set in it; the test uses only its step counter, to compare how much work two
    // openings take.
    baza::FaultPlan steps;
    w.registerWindow->setFaultPlan(&steps);
    auto openRow = [&](int row) {
        activate();
        w.registerWindow->setActivePage(RegisterWindow::ListTab);
        // Reset just before the double click, so that the count covers this opening alone.
        steps.steps = 0;
        doubleClickRow(row);
        EXPECT_TRUE(button("Button1")->isEnabled()) << row;
        return steps.steps;
    };

    // Of two records under one key both rows open the later one, as a walk for the key finds it.
    openRow(0);
    EXPECT_EQ(edit("Edit16")->text(), "700");
    openRow(1);
    EXPECT_EQ(edit("Edit16")->text(), "700");
    const int oneRecord = openRow(2);
    EXPECT_EQ(edit("Edit16")->text(), "900");
    EXPECT_EQ(edit("Edit13")->text(), "EK");

    // Another PC moved the application: the row's position holds another record, and the walk finds it.
    std::swap(records[900], records[901]);
    // The list is not refilled, so row 2 still refers to position 900, where a filler record now
    // stands; EWA is at 901.
    writeDatabase(databasePath(), "", records);
    const int walked = openRow(2);
    EXPECT_EQ(edit("Edit16")->text(), "900");
    EXPECT_LT(oneRecord, walked);
    // 1500 / 512 is 2 in whole numbers, so the walk has to take more than 5 steps. If it did not,
    // the comparison above would say little about reading a single record.
    EXPECT_GT(walked, 3 + 1500 / 512);

    // Search results are not the whole file: the record found is still the walk's, the later of the two.
    w.registerWindow->setFaultPlan(nullptr);
    w.registerWindow->setActivePage(RegisterWindow::SearchTab);
    retype("Edit9", "3");
    click("Button10");
    // The search matches the whole number: a match on part of it would also bring 103, 130 and
    // many more.
    ASSERT_EQ(column(4), QStringList{"3"});
    openRow(0);
    EXPECT_EQ(edit("Edit16")->text(), "700");
    EXPECT_EQ(control<QComboBox>("ComboBox6")->currentText(), "Archiwum");
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(ShowPageOpenTest, AFileHeldByAnotherPcOpensNothingAndKeepsTheList)
{
    openDatabase(
        {fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9"), fullRecord("EWA", "EK", "2001-01-01", "SP 2", "4")});
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    baza::File other(databasePath(), nullptr); // another PC in the middle of a save
    ASSERT_TRUE(other.open(baza::File::Mode::ReadWrite));
    // A wait time of 0 means that the lock is taken at once or not at all, so the test cannot hang
    // here.
    ASSERT_EQ(other.lock(baza::LockKind::Exclusive, 0), baza::LockResult::Held);
    QString waitText;
    // Must be arranged before the double click, which does not return until the wait for the lock
    // has ended.
    whenLockWaitShows(&waitText); // the clerk stops waiting
    doubleClickRow(1);
    EXPECT_FALSE(waitText.isEmpty());
    // The wait window was all the clerk saw; giving up the wait brings no further message and,
    // unlike a vanished record, no refresh of the list.
    EXPECT_TRUE(w.dialogs.boxes.empty());
    EXPECT_FALSE(button("Button1")->isEnabled());
    EXPECT_EQ(edit("Edit12")->text(), "");
    EXPECT_EQ(column(0), (QStringList{"ADAM", "EWA"}));
    EXPECT_FALSE(w.busyWindow->isVisible());

    // Once the other PC is done, the same row opens.
    other.close();
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    doubleClickRow(1);
    EXPECT_EQ(edit("Edit12")->text(), "EWA");
    EXPECT_TRUE(button("Button1")->isEnabled());
}
