// "We wszystkich latach" on the search page: the other years of the data folder searched with the same criteria,
// the year first in the results, and another year's application shown read-only.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/controls.h"
#include "register/record_pages_fixture.h"
#include "register/show_page.h"
#include "support/db_fixture.h"
#include "support/temp_dir.h"
#include "support/typing.h"
#include "support/view_checks.h"

using namespace testing_support;

namespace {

class AllYearsSearchTest : public RecordPagesTest
{
protected:
    void SetUp() override
    {
        // The test's own year, 2007, opens with the empty password; so does 2006, but not 2005.
        openDatabase({fullRecord("JAN", "KOWALSKI", "2001-02-03", "SP 1", "5"),
                      fullRecord("EWA", "NOWAK", "2001-04-05", "SP 2", "7")});
        writeDatabase(w.dataDir() + "2006.dbx", "",
                      {fullRecord("ADAM", "KOWALSKI", "2001-02-03", "SP 9", "12"),
                       fullRecord("JAN", "KOWALSKI", "2001-02-03", "SP 1", "3")});
        writeDatabase(w.dataDir() + "2005.dbx", "inne", {fullRecord("JAN", "KOWALSKI", "2001-02-03", "SP 1", "8")});
        before2006 = readBytes(w.dataDir() + "2006.dbx");
        w.registerWindow->schools().setNames({"SP 1", "SP 2"});
        w.registerWindow->setActivePage(RegisterWindow::SearchTab);
        w.registerWindow->pressSideButton(RegisterWindow::SearchTab);
        activate();
    }

    // Types the surname, ticks "We wszystkich latach" with the keyboard and presses Enter.
    void searchAllYears(const QString& surname)
    {
        retype("Edit10", surname);
        auto* allYears = control<QCheckBox>("CheckBoxAllYears");
        choose("ComboBox4", "Poradnia");
        QTest::keyClick(combo("ComboBox4"), Qt::Key_Tab);
        ASSERT_TRUE(allYears->hasFocus());
        if (!allYears->isChecked())
            QTest::keyClick(allYears, Qt::Key_Space);
        ASSERT_TRUE(allYears->isChecked());
        QTest::keyClick(allYears, Qt::Key_Return);
        // The busy window took the activation while the years were read.
        activate();
    }

    // Year and number of each result row, top to bottom.
    QStringList results() const
    {
        const QAbstractItemModel* model = control<platform::ReportView>("AllYearsList")->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows.append(model->index(row, 0).data().toString() + " " + model->index(row, 5).data().toString());
        return rows;
    }

    std::string before2006;
};

} // namespace

TEST_F(AllYearsSearchTest, OtherYearsAreSearchedAndTheOnesThatDoNotOpenAreNamed)
{
    searchAllYears("KOWALSKI");

    // The results stay on the search page, the newest year first; the list keeps the whole register.
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::SearchTab);
    EXPECT_EQ(results(), (QStringList{"2007 5", "2006 12", "2006 3"}));
    EXPECT_EQ(control<platform::ReportView>("AllYearsList")->model()->headerData(0, Qt::Horizontal).toString(), "Rok");
    EXPECT_EQ(testing_support::cutCaptions(*control<platform::ReportView>("AllYearsList")), std::vector<std::string>());
    EXPECT_EQ(control<QLabel>("AllYearsCount")->text(), "Znalezione we wszystkich latach: 3");
    EXPECT_EQ(control<QLabel>("AllYearsLeftOut")->text(), "Nie przeszukano: 2005 (inne hasło).");
    EXPECT_TRUE(control<QLabel>("AllYearsLeftOut")->isVisible());
    EXPECT_TRUE(w.dialogs.boxes.empty());

    // Unticked, "Szukaj" searches this year only, as before.
    control<QCheckBox>("CheckBoxAllYears")->setFocus();
    QTest::keyClick(control<QCheckBox>("CheckBoxAllYears"), Qt::Key_Space);
    EXPECT_FALSE(control("AllYearsResults")->isVisible());
    click("Button10");
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ListTab);
    EXPECT_EQ(column(4), QStringList{"5"});
}

TEST_F(AllYearsSearchTest, AnotherYearsApplicationIsShownReadOnlyAndTheOwnOneOpensAsBefore)
{
    searchAllYears("KOWALSKI");
    auto* results = control<platform::ReportView>("AllYearsList");
    ASSERT_TRUE(results->hasFocus());
    // The second row: 2006's application number 12.
    QTest::keyClick(results, Qt::Key_Down);
    QTest::keyClick(results, Qt::Key_Return);

    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ShowTab);
    EXPECT_EQ(edit("Edit16")->text(), "12");
    EXPECT_EQ(edit("Edit12")->text(), "ADAM");
    EXPECT_EQ(combo("ComboBox5")->currentText(), "SP 9");
    EXPECT_TRUE(control<QGroupBox>("GroupBox5")->title().contains("baza 2006"));
    EXPECT_FALSE(button("Button1")->isEnabled());
    auto* line = control<QLabel>("ReadOnlyLine5");
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "Wniosek z bazy 2006 jest tylko do odczytu: zmienia się go po zalogowaniu do tej bazy.");
    // What a clerk types there goes nowhere, and Enter saves nothing.
    edit("Edit13")->setFocus();
    typeText(edit("Edit13"), "X");
    EXPECT_EQ(edit("Edit13")->text(), "KOWALSKI");
    QTest::keyClick(edit("Edit13"), Qt::Key_Return);
    EXPECT_TRUE(w.dialogs.boxes.empty());
    EXPECT_EQ(readBytes(w.dataDir() + "2006.dbx"), before2006);
    EXPECT_FALSE(w.registerWindow->showPage().hasUnsavedValues());

    // Back on the search page, this year's row opens as a search result always did: to be changed.
    clickTab(RegisterWindow::SearchTab);
    results->setFocus();
    results->makeCurrent(0);
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ShowTab);
    EXPECT_EQ(edit("Edit16")->text(), "5");
    EXPECT_FALSE(control<QGroupBox>("GroupBox5")->title().contains("baza"));
    EXPECT_FALSE(edit("Edit13")->isReadOnly());
    EXPECT_TRUE(button("Button1")->isEnabled());
    EXPECT_FALSE(control<QLabel>("ReadOnlyLine5")->isVisible());
    retype("Edit13", "KOWALSKI-NOWAK");
    EXPECT_TRUE(w.registerWindow->showPage().hasUnsavedValues());
    EXPECT_EQ(readBytes(w.dataDir() + "2006.dbx"), before2006);
}
