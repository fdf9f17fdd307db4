#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "register/list_page.h"
#include "register/school_page.h"
#include "support/db_fixture.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

void enterAndChoose(QComboBox* box, int index)
{
    box->setFocus(Qt::TabFocusReason);
    box->setCurrentIndex(index);
}

} // namespace

// Leaving a page and coming back gives the focus back to its school box, but that is no entering by the user.
TEST(SchoolChoice, SurvivesPageChanges)
{
    RegisterWindows w;
    RegisterWindow& form = *w.registerWindow;
    form.schools().setNames({"SP 1", "SP 2"});
    form.show();
    QApplication::setActiveWindow(&form);

    form.setActivePage(RegisterWindow::SearchTab);
    auto* searchSchool = form.findChild<QComboBox*>("ComboBox3");
    enterAndChoose(searchSchool, 1);
    QTest::mouseClick(form.findChild<QToolButton*>("SpeedButton3"), Qt::LeftButton);
    QTest::mouseClick(form.findChild<QToolButton*>("SpeedButton4"), Qt::LeftButton);
    EXPECT_EQ(searchSchool->currentText(), "SP 2");

    form.setActivePage(RegisterWindow::AddTab);
    auto* addSchool = form.findChild<QComboBox*>("ComboBox1");
    enterAndChoose(addSchool, 0);
    auto* tabs = form.findChild<platform::PageControl*>("PageControl1")->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(RegisterWindow::SchoolTab).center());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(RegisterWindow::AddTab).center());
    EXPECT_EQ(addSchool->currentText(), "SP 1");

    // Entering the box again, as the user does, offers the list as it is now and keeps the school chosen on it.
    form.schools().setNames({"SP 0", "SP 1", "SP 2"});
    addSchool->clearFocus();
    addSchool->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(static_cast<platform::ChoiceBox*>(addSchool)->items(), (QStringList{"SP 0", "SP 1", "SP 2"}));
    EXPECT_EQ(addSchool->currentText(), "SP 1");
}

TEST(ListKeys, MakingARowCurrentDoesNotScrollAndDeleteTypesNothing)
{
    RegisterWindows w;
    std::vector<baza::RequestRecord> records;
    for (int i = 0; i < 300; ++i)
        records.push_back(makeRecord("N" + std::to_string(1000 + i), "S", "2000-01-01", "SP", std::to_string(i)));
    writeDatabase(w.dataDir() + "2007.dbx", "", records);
    w.useDatabase("2007.dbx");
    ListPage& list = w.registerWindow->listPage();
    w.registerWindow->show();
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    list.refillList();
    platform::ReportView* view = list.view();
    // The scroll range follows the rows once the view has laid them out.
    view->doItemsLayout();
    QCoreApplication::processEvents();
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
    view->verticalScrollBar()->setValue(0);
    view->makeCurrent(250);
    EXPECT_EQ(view->currentRow(), 250);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);

    QSignalSpy keys(&list, &ListPage::keyTyped);
    QTest::sendKeyEvent(QTest::Click, view, Qt::Key_Delete, QStringLiteral("\x7f"), Qt::NoModifier);
    EXPECT_EQ(keys.count(), 0);
    QTest::keyClick(view, Qt::Key_B);
    EXPECT_EQ(keys.count(), 1);
}

// A list that takes the keyboard focus without a current row keeps none; Down then starts at the first row.
TEST(ListKeys, FocusDoesNotMakeARowCurrent)
{
    RegisterWindows w;
    writeDatabase(w.dataDir() + "2007.dbx", "",
                  {makeRecord("ADAM", "A", "2000-01-01", "SP", "1"), makeRecord("EWA", "E", "2000-01-01", "SP", "2")});
    w.useDatabase("2007.dbx");
    ListPage& list = w.registerWindow->listPage();
    w.registerWindow->show();
    QApplication::setActiveWindow(w.registerWindow.get());
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    list.refillList();
    platform::ReportView* view = list.view();
    view->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(view->currentRow(), -1);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentRow(), 0);
}
