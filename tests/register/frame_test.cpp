/*
 * Drives the register window from outside, as a user would, and reads the result back from its
 * widgets. Each test builds its own RegisterWindows, which holds the windows and their shared
 * state, so no page, session or error list carries over to the next. Mouse clicks stand for the
 * user and setActivePage for the program; the tests tell the two apart by the pageChangedByUser
 * signal and by which side button stays pressed. The error and busy windows are separate windows,
 * reached through the register's context and its showBusy and hideBusy.
 */
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "support/db_fixture.h"
#include "support/project_version.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

// Buttons are numbered from 1 and pages from 0, so the button of a page is its value plus one:
// SpeedButton4 goes with SearchTab, which is 3.
QToolButton* sideButton(RegisterWindow& form, int number)
{
    return form.findChild<QToolButton*>(QStringLiteral("SpeedButton%1").arg(number));
}

// Clicks the middle of the tab itself, because setActivePage would count as a change by the
// program and send no signal.
void clickTab(RegisterWindow& form, int index)
{
    auto* pages = form.findChild<platform::PageControl*>(QStringLiteral("PageControl1"));
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

} // namespace

TEST(RegisterFrame, StartState)
{
    RegisterWindows w;
    RegisterWindow& form = *w.registerWindow;
    // The version that project() declares, the one version number of the program.
    ASSERT_FALSE(projectVersion().isEmpty());
    // The comparison is exact, including the two spaces before the v. Guest mode appends its
    // suffix to this same text.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Korvel  v") + projectVersion());
    // At least the designed size: wider when the font needs it for a whole school name in the drop-downs.
    EXPECT_GE(form.width(), 688);
    EXPECT_GE(form.height(), 463);
    EXPECT_EQ(form.activePage(), RegisterWindow::AddTab);
    EXPECT_TRUE(sideButton(form, 1)->isChecked());
    // Each with its Alt letter.
    const QString captions[] = {"&Dodaj wniosek", "Dodaj/&usuń szkołę", "Pokaż w&nioski", "&Szukanie wniosków",
                                "Pokaż/z&mień wniosek"};
    const QString tabs[] = {"Dodaj wniosek", "Dodaj szkołę", "Lista wniosków", "Szukanie wniosków",
                            "Pokaż/zmień wniosek"};
    auto* pages = form.findChild<platform::PageControl*>(QStringLiteral("PageControl1"));
    // One index ties three numberings together. For i = 2 the button is SpeedButton3, the tab is
    // the third one, titled "Lista wniosków", and its page is TabSheet3. Reordering the pages
    // breaks these checks unless buttons and sheets move along.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sideButton(form, i + 1)->text(), captions[i]);
        EXPECT_EQ(pages->tabText(i), tabs[i]);
        EXPECT_EQ(pages->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
    }
    EXPECT_EQ(form.findChild<QLabel*>("labelx")->text(), "");
    EXPECT_EQ(form.findChild<QLabel*>("Label25")->text(), "");
    EXPECT_EQ(form.findChild<QLabel*>("xxx")->text(), "xxx");
    EXPECT_EQ(form.findChild<QLabel*>("Label24")->text(), QStringLiteral("Wniosków na liście : "));
    // These are the same four boxes that guest mode hides.
    for (int n : {1, 2, 3, 5})
        EXPECT_NE(form.groupBox(n), nullptr) << n;
    EXPECT_EQ(w.state.programDir, w.dir.path());
    // Nothing has called useDatabase yet, so there is no session. Code that runs before a database
    // is chosen must cope with null here.
    EXPECT_EQ(form.session(), nullptr);
}

TEST(RegisterFrame, SideButtonsOnlyChangePagesTabsAlsoPressTheirButton)
{
    RegisterWindows w;
    RegisterWindow& form = *w.registerWindow;
    form.show();
    // The spy is connected before the first click, so the later count of 0 shows that the side
    // button was silent.
    QSignalSpy userChanges(&form, &RegisterWindow::pageChangedByUser);

    QTest::mouseClick(sideButton(form, 4), Qt::LeftButton);
    EXPECT_EQ(form.activePage(), RegisterWindow::SearchTab);
    EXPECT_TRUE(sideButton(form, 4)->isChecked());
    EXPECT_FALSE(sideButton(form, 1)->isChecked());
    EXPECT_EQ(userChanges.count(), 0);

    clickTab(form, RegisterWindow::ListTab);
    EXPECT_EQ(form.activePage(), RegisterWindow::ListTab);
    // pressedSideButton answers with the page value, counted from 0, not with the number in the
    // button's name.
    EXPECT_EQ(form.pressedSideButton(), RegisterWindow::ListTab);
    // An assertion that stops the test, since the next line reads the first recorded signal and
    // there must be one.
    ASSERT_EQ(userChanges.count(), 1);
    EXPECT_EQ(userChanges.at(0).at(0).toInt(), RegisterWindow::ListTab);

    // A page made active by the program leaves the pressed side button as it was.
    form.setActivePage(RegisterWindow::ShowTab);
    EXPECT_EQ(form.activePage(), RegisterWindow::ShowTab);
    EXPECT_EQ(form.pressedSideButton(), RegisterWindow::ListTab);
    // Still the one signal from the tab click: a change of page by the program is not reported as
    // the user's.
    EXPECT_EQ(userChanges.count(), 1);
}

TEST(RegisterFrame, GuestModeHidesTheDataPagesAndShowsSearch)
{
    RegisterWindows w;
    RegisterWindow& form = *w.registerWindow;
    // A child of a window that is not shown is never visible, so without this the visibility
    // checks below would pass whatever guest mode did.
    form.show();
    // The file has to exist before useDatabase opens it. It holds no records, as only the state of
    // the pages matters here.
    writeDatabase(w.dataDir() + "2007.dbx", "tajne", {});
    w.useDatabase("2007.dbx", true);
    for (int n : {1, 2, 3, 5}) {
        EXPECT_FALSE(form.groupBox(n)->isEnabled()) << n;
        EXPECT_FALSE(form.groupBox(n)->isVisible()) << n;
    }
    EXPECT_EQ(form.activePage(), RegisterWindow::SearchTab);
    EXPECT_EQ(form.pressedSideButton(), RegisterWindow::SearchTab);
    // The ways to the pages a guest may not use are closed, and the caption says who works.
    auto* tabs = form.findChild<QTabWidget*>("PageControl1");
    for (const RegisterWindow::Page page : {RegisterWindow::AddTab, RegisterWindow::SchoolTab, RegisterWindow::ListTab,
                                            RegisterWindow::SearchTab, RegisterWindow::ShowTab}) {
        // Two of the five pages stay open to a guest. Button and tab are checked together, since
        // either one left enabled would still lead to a closed page.
        const bool open = page == RegisterWindow::ListTab || page == RegisterWindow::SearchTab;
        EXPECT_EQ(form.findChild<QToolButton*>(QStringLiteral("SpeedButton%1").arg(page + 1))->isEnabled(), open)
            << page;
        EXPECT_EQ(tabs->isTabEnabled(page), open) << page;
    }
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Korvel  v") + projectVersion() + QStringLiteral(" – tryb gościa"));
}

TEST(RegisterFrame, FinishClosesTheWindow)
{
    RegisterWindows w;
    w.registerWindow->show();
    // Closing hides the window but does not destroy it, so the fixture can still be asked about it
    // afterwards.
    QSignalSpy closed(w.registerWindow.get(), &RegisterWindow::closed);
    QTest::mouseClick(w.registerWindow->findChild<QPushButton*>("Button3"), Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(w.registerWindow->isVisible());
}

TEST(FormErrors, EachShowingStartsFromAnEmptyListAndDisablesTheRegister)
{
    RegisterWindows w;
    RegisterWindow& form = *w.registerWindow;
    form.show();
    form.context().addFormError("pierwszy");
    form.context().addFormError("drugi");
    // The messages gathered so far appear together, in the order in which they were added.
    form.context().showFormErrors();
    EXPECT_TRUE(w.formErrors->isVisible());
    EXPECT_FALSE(form.isEnabled());
    EXPECT_EQ(w.formErrors->lines(), (QStringList{"pierwszy", "drugi"}));
    EXPECT_EQ(w.formErrors->windowTitle(), QStringLiteral("Błąd w formularzu!"));

    // Closing has to empty the list as well as enable the register. Otherwise "trzeci" would later
    // appear below "pierwszy" and "drugi".
    QTest::mouseClick(w.formErrors->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(w.formErrors->isVisible());
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(w.formErrors->lines().isEmpty());

    form.context().addFormError("trzeci");
    form.context().showFormErrors();
    EXPECT_EQ(w.formErrors->lines(), QStringList{"trzeci"});
    // The system's close (here Escape) clears and enables as the button does.
    QTest::keyClick(w.formErrors.get(), Qt::Key_Escape);
    EXPECT_FALSE(w.formErrors->isVisible());
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(w.formErrors->lines().isEmpty());
}

TEST(BusyWindow, ShowsAreNotCounted)
{
    RegisterWindows w;
    EXPECT_EQ(w.busyWindow->windowTitle(), QStringLiteral("Ładuję, czekaj..."));
    w.registerWindow->showBusy();
    w.registerWindow->showBusy();
    EXPECT_TRUE(w.busyWindow->isVisible());
    // Two shows and one hide: with a counter, one show would still be outstanding and the window
    // would stay up.
    w.registerWindow->hideBusy();
    EXPECT_FALSE(w.busyWindow->isVisible());
}
