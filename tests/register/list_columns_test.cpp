/*
 * Fills the list page from a database of sixty like applications, waits until the vertical scroll
 * bar shows, then checks each column's width against what its caption and cells ask for.
 */
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "register/register_window.h"
#include "support/db_fixture.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

// Enough applications for the scroll bar, which takes its width from the columns.
std::vector<baza::RequestRecord> manyApplications(const std::string& school)
{
    std::vector<baza::RequestRecord> records;
    // The numbers run from 10001 to 10060, five digits each, so the rows differ while their texts
    // stay equally long.
    for (int i = 1; i <= 60; ++i)
        records.push_back(makeRecord("KONSTANTY", "WIŚNIEWSKA", "2000-01-05",
                                     platform::toStored(QString::fromStdString(school)), std::to_string(10000 + i)));
    return records;
}

} // namespace

TEST(ListColumns, NoCaptionAndNoUsualSchoolNameIsCutWhenTheScrollBarShows)
{
    RegisterWindows w;
    writeDatabase(w.dataDir() + "2007.dbx", "", manyApplications("Zespół Szkół nr 3"));
    w.useDatabase("2007.dbx");
    w.registerWindow->show();
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    ListPage& page = w.registerWindow->listPage();
    page.refillList();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.registerWindow.get()));
    platform::ReportView* view = page.view();
    // The list lays itself out when the event loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->verticalScrollBar()->isVisible(); }));

    QHeaderView* header = view->header();
    // Asked through the base class because sizeHintForColumn is public in QAbstractItemView but
    // protected in QTreeView.
    QAbstractItemView* cells = view;
    const char* captions[] = {"Imię", "Nazwisko", "Data urodzenia", "Szkoła", "Numer"};
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(captions[column]);
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        // The hint may be measured from only some of the rows; any of them will do, as they all
        // hold texts of one length.
        EXPECT_GE(header->sectionSize(column), cells->sizeHintForColumn(column));
    }
    // The five columns fill the list's width, and none runs past it.
    int total = 0;
    for (int column = 0; column < 5; ++column)
        total += header->sectionSize(column);
    // The viewport leaves out the scroll bar's width, so columns still sized for the list without
    // the bar would add up to too much.
    EXPECT_EQ(total, view->viewport()->width());
}
