/*
 * Checks which actions empty the show page and which leave the opened application on it. Each test
 * opens ADAM from the list, moves the clock to 1 June 2008, acts through side buttons, tabs, list
 * keys or the clear button, and then asks one of two helpers whether the page still holds the
 * application or is blank. The date received tells the ways of emptying apart: tab clicks and the
 * clear button leave today's date, a click or typed letter in the list leaves 1 January 2007.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/controls.h"
#include "register/list_page.h"
#include "register/record_pages_fixture.h"
#include "register/school_page.h"
#include "register/show_page.h"

using namespace testing_support;

namespace {

class ShowPageClearTest : public RecordPagesTest
{
protected:
    void SetUp() override
    {
        w.registerWindow->schools().setNames({"SP 1", "SP 2"});
        openDatabase({fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9"),
                      fullRecord("EWA", "EFG", "2003-04-05", "SP 2", "4")});
    }

    // An ASSERT that fails here ends only this helper, not the test that called it, so later
    // failures in that test may merely follow from a failed opening.
    void openFirstRow()
    {
        clickSideButton(3);
        doubleClickRow(0);
        ASSERT_EQ(edit("Edit12")->text(), "ADAM");
        ASSERT_TRUE(button("Button1")->isEnabled());
        // From here on "today" differs from every date the page held.
        w.clock.value = QDateTime(QDate(2008, 6, 1), QTime(9, 0));
    }

    bool holdsTheApplication() const
    {
        return edit("Edit12")->text() == "ADAM" && edit("Edit16")->text() == "9" &&
               picker("DateTimePicker3")->date() == QDate(2002, 1, 1) && button("Button1")->isEnabled();
    }

    // A date picker has no blank state, so the birth date falls back to 1 January 1980 and the
    // caller names the date received that its way of emptying leaves.
    void expectEmpty(const QDate& receivedDate) const
    {
        for (const char* name : {"Edit12", "Edit13", "Edit14", "ed18", "Edit17", "Edit16", "ed17"})
            EXPECT_EQ(edit(name)->text(), "") << name;
        for (const char* name : {"me1", "me2", "me3"})
            EXPECT_EQ(control<platform::MemoBox>(name)->toPlainText(), "") << name;
        EXPECT_EQ(control<QComboBox>("ComboBox5")->currentIndex(), -1);
        EXPECT_EQ(control<QComboBox>("ComboBox6")->currentIndex(), -1);
        EXPECT_EQ(picker("DateTimePicker3")->date(), QDate(1980, 1, 1));
        EXPECT_EQ(picker("DateTimePicker5")->date(), receivedDate);
        EXPECT_FALSE(button("Button1")->isEnabled());
    }
};

} // namespace

TEST_F(ShowPageClearTest, SideButtonsOnlyShowThePage)
{
    openFirstRow();
    // The list of schools grows after the opening, so a page that refilled its school box on being
    // shown would offer ZSO too.
    w.registerWindow->schools().setNames({"SP 1", "SP 2", "ZSO"});
    for (int number : {1, 2, 3, 4, 5}) {
        clickSideButton(number);
        // Side buttons count from 1 and pages from 0: button 3 shows page 2, the list.
        EXPECT_EQ(static_cast<int>(w.registerWindow->activePage()), number - 1);
        EXPECT_TRUE(holdsTheApplication()) << number;
    }
    // The school entries are those of the opening.
    EXPECT_EQ(static_cast<platform::ChoiceBox*>(control<QComboBox>("ComboBox5"))->items(),
              (QStringList{"SP 1", "SP 2"}));
    // A search that replaces the list's rows leaves the page as it is.
    clickSideButton(4);
    click("Button10");
    EXPECT_TRUE(holdsTheApplication());
}

TEST_F(ShowPageClearTest, TabClicksEmptyThePageOnTheAddSchoolAndSearchTabs)
{
    const struct
    {
        int tab;
        bool empties;
    } cases[] = {{RegisterWindow::AddTab, true},
                 {RegisterWindow::SchoolTab, true},
                 {RegisterWindow::ListTab, false},
                 {RegisterWindow::SearchTab, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        // Opened anew for each case, since the case before may have emptied the page.
        openFirstRow();
        clickTab(c.tab);
        ASSERT_EQ(w.registerWindow->activePage(), c.tab);
        EXPECT_EQ(w.registerWindow->pressedSideButton(), c.tab);
        // This click must not empty the page itself; the ListTab case, which expects the
        // application to be still there, proves it.
        clickTab(RegisterWindow::ShowTab);
        if (c.empties)
            expectEmpty(QDate(2008, 6, 1));
        else
            EXPECT_TRUE(holdsTheApplication());
    }
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(ShowPageClearTest, ClickOrTypedCharacterInTheListEmptiesThePageArrowsDoNot)
{
    openFirstRow();
    clickSideButton(3);
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Down);
    QTest::keyClick(view(), Qt::Key_Up);
    EXPECT_TRUE(holdsTheApplication());

    clickRow(1);
    expectEmpty(QDate(2007, 1, 1));
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ListTab);

    openFirstRow();
    clickSideButton(3);
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_E);
    expectEmpty(QDate(2007, 1, 1));
    // The key still reaches the list, which moves to the row it starts.
    EXPECT_EQ(view()->currentRow(), 1);
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(ShowPageClearTest, ClearButtonEmptiesThePageWithTodayAsDateReceived)
{
    openFirstRow();
    retype("Edit17", "nowy powód");
    click("Button6");
    expectEmpty(QDate(2008, 6, 1));
    // Clearing blanks the boxes but keeps the key of the opened application and the entries of
    // both choice boxes.
    EXPECT_EQ(w.registerWindow->showPage().openedKey().firstName, "ADAM");
    EXPECT_EQ(control<QComboBox>("ComboBox5")->count(), 2);
    EXPECT_EQ(control<QComboBox>("ComboBox6")->count(), 2);
}
