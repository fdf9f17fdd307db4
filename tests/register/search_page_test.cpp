/*
 * Fills in the criteria of the search page, starts searches by button or Enter and checks the
 * rows, count and result line that appear on the list page. Most tests share four records chosen
 * so that near matches differ only in letter case, a leading zero or one letter. Criteria persist
 * from one search to the next until the reset button is clicked, so the table test resets before
 * each case. The large test runs without those four records and compares a search with no criteria
 * against the full list.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "register/record_pages_fixture.h"
#include "register/school_page.h"
#include "support/db_fixture.h"
#include "support/typing.h"
#include "session/storage_texts.h"

using namespace testing_support;

namespace {

class SearchPageTest : public RecordPagesTest
{
protected:
    void SetUp() override
    {
        // Rows are listed by first name, ANNA, EWA, JAN, PIOTR, so a search that finds everything
        // gives the numbers 15, 7, 5, 05 and not the file's order.
        openDatabase({fullRecord("JAN", "KOWALSKI", "2001-02-03", "SP 1", "5"),
                      fullRecord("ANNA", "KOWALSKA", "2001-02-03", "SP 1", "15", "Archiwum"),
                      fullRecord("PIOTR", "KOWALSKI", "2002-05-06", "sp 1", "05"),
                      fullRecord("EWA", "NOWAK", "1980-01-01", "SP 2", "7", "Archiwum")});
        // "SP 1" and "sp 1" are both offered, so that a test can choose either and see that letter
        // case matters.
        w.registerWindow->schools().setNames({"SP 1", "sp 1", "SP 2"});
        w.registerWindow->setActivePage(RegisterWindow::SearchTab);
        w.registerWindow->pressSideButton(RegisterWindow::SearchTab);
    }
};

// An empty text means the criterion is left alone. For the birth date 1980-01-01 plays that part.
struct SearchCase
{
    const char* what;
    QString lastName;
    QString firstName;
    QString school;
    QDate birthDate;
    QString number;
    QString status;
    QStringList numbers; // the numbers of the rows found, in the list's order
};

} // namespace

TEST_F(SearchPageTest, CriteriaAreWholeExactTextsJoinedWithAnd)
{
    // This is the date the box shows after a reset, and it stands for no date criterion. EWA was
    // born on that very day, yet the first case finds all four records and not just hers.
    const QDate any(1980, 1, 1);
    const SearchCase cases[] = {
        {"nothing filled in", "", "", "", any, "", "", {"15", "7", "5", "05"}},
        {"surname", "KOWALSKI", "", "", any, "", "", {"5", "05"}},
        {"first letters of a surname", "KOWAL", "", "", any, "", "", {}},
        {"first name and surname", "KOWALSKI", "JAN", "", any, "", "", {"5"}},
        {"asterisk is no wildcard", "KOWAL*", "", "", any, "", "", {}},
        {"number is whole text", "", "", "", any, "5", "", {"5"}},
        {"number asterisk", "", "", "", any, "*", "", {}},
        {"school with its letter case", "", "", "sp 1", any, "", "", {"05"}},
        {"school other case", "", "", "SP 1", any, "", "", {"15", "5"}},
        {"birth date", "", "", "", QDate(2001, 2, 3), "", "", {"15", "5"}},
        {"status", "", "", "", any, "", "Archiwum", {"15", "7"}},
        {"status and surname", "KOWALSKA", "", "", any, "", "Poradnia", {}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Criteria outlive a search, so without the reset a surname from one case would narrow the
        // next.
        click("Button11");
        if (!c.lastName.isEmpty())
            retype("Edit10", c.lastName);
        if (!c.firstName.isEmpty())
            retype("Edit11", c.firstName);
        if (!c.school.isEmpty())
            choose("ComboBox3", c.school);
        if (c.birthDate != any)
            setDate("DateTimePicker4", c.birthDate);
        if (!c.number.isEmpty())
            retype("Edit9", c.number);
        if (!c.status.isEmpty())
            choose("ComboBox4", c.status);
        // Shows that the text arrived unchanged, asterisk included, so an empty result comes from
        // the search and not from the box's filter.
        EXPECT_EQ(edit("Edit10")->text(), c.lastName);
        EXPECT_EQ(edit("Edit9")->text(), c.number);
        // A wrong count and the search page's own button are set first, so the checks below pass
        // only if the search itself updates the count and moves to the list.
        list().setCount(99);
        w.registerWindow->setActivePage(RegisterWindow::SearchTab);
        w.registerWindow->pressSideButton(RegisterWindow::SearchTab);

        click("Button10");

        // Column 4 holds the number. Number "5" must find neither "15" nor "05".
        EXPECT_EQ(column(4), c.numbers);
        const bool found = !c.numbers.isEmpty();
        // Found or not, the list page says what the search found and counts the rows it holds.
        EXPECT_EQ(list().countLabel()->text(), QString::number(c.numbers.size()));
        EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ListTab);
        EXPECT_EQ(w.registerWindow->pressedSideButton(), RegisterWindow::ListTab);
        EXPECT_TRUE(control("SearchResults")->isVisible());
        EXPECT_EQ(control<QLabel>("SearchResultsLabel")->text(),
                  found ? QStringLiteral("Wyniki wyszukiwania: %1").arg(c.numbers.size())
                        : QStringLiteral("Wyniki wyszukiwania: 0 – nie znaleziono żadnego wniosku"));
        EXPECT_TRUE(w.dialogs.boxes.empty());
    }
}

TEST_F(SearchPageTest, EnterInABoxSearchesAndResetLeavesTheList)
{
    retype("Edit10", "KOWALSKI");
    QTest::keyClick(edit("Edit10"), Qt::Key_Return);
    EXPECT_EQ(column(4), (QStringList{"5", "05"}));
    EXPECT_EQ(list().countLabel()->text(), "2");
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ListTab);

    // The criteria stay after a search, until "Resetuj".
    w.registerWindow->setActivePage(RegisterWindow::SearchTab);
    retype("Edit9", "05");
    choose("ComboBox4", "Poradnia");
    choose("ComboBox3", "sp 1");
    setDate("DateTimePicker4", QDate(2002, 5, 6));
    retype("Edit11", "PIOTR");
    // Key_Enter is the keypad's key and Key_Return the main one; each has to start the search.
    QTest::keyClick(edit("Edit11"), Qt::Key_Enter);
    // All six criteria are now filled in, the surname still from the first search, and only
    // PIOTR's record meets them together.
    EXPECT_EQ(column(0), QStringList{"PIOTR"});
    EXPECT_EQ(edit("Edit10")->text(), "KOWALSKI");

    w.registerWindow->setActivePage(RegisterWindow::SearchTab);
    click("Button11");
    for (const char* name : {"Edit9", "Edit10", "Edit11"})
        EXPECT_EQ(edit(name)->text(), "") << name;
    EXPECT_EQ(control<QComboBox>("ComboBox3")->currentIndex(), -1);
    // The reset drops the choice but keeps the entries: three schools and two statuses.
    EXPECT_EQ(control<QComboBox>("ComboBox3")->count(), 3);
    EXPECT_EQ(control<QComboBox>("ComboBox4")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>("ComboBox4")->count(), 2);
    EXPECT_EQ(picker("DateTimePicker4")->date(), QDate(1980, 1, 1));
    // The rows of the last search remain, since a reset neither searches again nor leaves the
    // search page.
    EXPECT_EQ(column(0), QStringList{"PIOTR"});
    EXPECT_EQ(list().countLabel()->text(), "1");
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::SearchTab);
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(SearchPageTest, SchoolEntriesAreTakenAnewOnEveryEntryAndLoseTheChoice)
{
    auto* school = control<QComboBox>("ComboBox3");
    // The schools were set in SetUp, yet the box is empty: it takes its entries when it gets the
    // focus.
    EXPECT_EQ(school->count(), 0);
    choose("ComboBox3", "SP 2");
    EXPECT_EQ(static_cast<platform::ChoiceBox*>(school)->items(), (QStringList{"SP 1", "sp 1", "SP 2"}));

    w.registerWindow->schools().setNames({"SP 1", "SP 2", "ZSO"});
    // The new names show only after the box has lost the focus and got it back, so Tab leaves it
    // and Shift+Tab returns.
    QTest::keyClick(school, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), school);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), school);
    EXPECT_EQ(school->currentIndex(), -1);
    EXPECT_EQ(static_cast<platform::ChoiceBox*>(school)->items(), (QStringList{"SP 1", "SP 2", "ZSO"}));

    // Nothing chosen is "any school".
    click("Button10");
    EXPECT_EQ(list().rowCount(), 4);
}

TEST_F(SearchPageTest, DeletedDatabaseShowsOneWarningNamingTheFile)
{
    list().setCount(4);
    // The file disappears after the login, so the warning shows that a search goes to the file and
    // not to rows already loaded.
    std::remove(databasePath().c_str());
    click("Button10");
    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"warning", storage_texts::wording(baza::Note(baza::Problem::Missing,
                                                                                               {}, databasePath()))}}));
    EXPECT_EQ(list().rowCount(), 0);
    EXPECT_EQ(list().countLabel()->text(), "0");
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ListTab);
    EXPECT_FALSE(w.busyWindow->isVisible());
}

using SearchPageLargeTest = RecordPagesTest;

// More matches than one batch of rows: the list is the same as the full list, equal first names in file order.
TEST_F(SearchPageLargeTest, SearchOfAWholeLargeFileListsItLikeTheFullList)
{
    const char* names[] = {"ZOFIA", "ADAM", "ŁUCJA", "LUCYNA", "EWA", "ŚWIATOSŁAW", "OLA"};
    std::vector<baza::RequestRecord> records;
    for (int i = 0; i < 9000; ++i) {
        const std::string number = std::to_string(i);
        // 5 and 7 share no factor, so seven records in a row take all seven names, in the order 0,
        // 5, 3, 1, 6, 4, 2. Each name comes up over 1280 times, far apart in the file, which puts
        // the order of equal names to the test.
        records.push_back(makeRecord(platform::toStored(names[(i * 5) % 7]), "N" + number, "2001-01-01", "SP", number));
    }
    openDatabase(records);
    // The rows are copied before the search, because the search fills the same list again.
    std::vector<platform::ReportRow> full;
    for (int r = 0; r < list().rowCount(); ++r)
        full.push_back(list().model()->row(r));
    ASSERT_EQ(full.size(), records.size());

    w.registerWindow->setActivePage(RegisterWindow::SearchTab);
    click("Button10");
    // The sizes must agree before rows are compared, or the loop could read past the end of the
    // copy.
    ASSERT_EQ(list().rowCount(), static_cast<int>(full.size()));
    for (int r = 0; r < list().rowCount(); ++r)
        ASSERT_EQ(list().model()->row(r), full[static_cast<std::size_t>(r)]) << r;
    EXPECT_EQ(list().countLabel()->text(), "9000");
}
