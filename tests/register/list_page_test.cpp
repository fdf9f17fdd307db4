#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "support/db_fixture.h"
#include "support/windows_fixture.h"
#include "session/storage_texts.h"

using namespace testing_support;

namespace {

std::string cp1250(const QString& text)
{
    return platform::toStored(text);
}

QStringList column(const ListPage& page, int c)
{
    QStringList texts;
    for (int r = 0; r < page.rowCount(); ++r)
        texts.append(page.model()->row(r)[static_cast<std::size_t>(c)]);
    return texts;
}

} // namespace

TEST(ListPage, EmptyDatabaseGivesNoRowsAndCountZero)
{
    RegisterWindows w;
    writeDatabase(w.dataDir() + "2007.dbx", "", {});
    w.useDatabase("2007.dbx");
    w.registerWindow->listPage().refillList();
    EXPECT_EQ(w.registerWindow->listPage().rowCount(), 0);
    EXPECT_EQ(w.registerWindow->listPage().countLabel()->text(), "0");
}

TEST(ListPage, RowsFollowPolishOrderOfFirstNamesAndKeepTheirColumns)
{
    // The order of the Polish alphabet (Ł after L, Ś after S) is checked in the Polish run of the tests.
    if (QLocale().language() != QLocale::Polish)
        GTEST_SKIP() << "Polish order only";
    RegisterWindows w;
    writeDatabase(
        w.dataDir() + "2007.dbx", "",
        {makeRecord("ZOFIA", "Z", "2000-01-04", "SP 4", "4"), makeRecord("ADAM", "A", "2000-01-01", "SP 1", "1"),
         makeRecord(cp1250("ŁUCJA"), cp1250("Ł"), "2000-01-02", "SP 2", "2"),
         makeRecord("MAREK", "M", "2000-01-03", "SP 3", "3"), makeRecord("LUCYNA", "L", "2000-01-05", "SP 5", "5"),
         makeRecord("ADAM", "B", "2000-01-06", "SP 6", "6")});
    w.useDatabase("2007.dbx");
    ListPage& page = w.registerWindow->listPage();
    page.refillList();
    EXPECT_EQ(column(page, 0), (QStringList{"ADAM", "ADAM", "LUCYNA", "ŁUCJA", "MAREK", "ZOFIA"}));
    EXPECT_EQ(column(page, 1), (QStringList{"A", "B", "L", "Ł", "M", "Z"}));
    EXPECT_EQ(column(page, 2).at(3), "2000-01-02");
    EXPECT_EQ(column(page, 3).at(3), "SP 2");
    EXPECT_EQ(column(page, 4), (QStringList{"1", "6", "5", "2", "3", "4"}));
    EXPECT_EQ(page.countLabel()->text(), "6");

    // A row added later takes its place by first name, not at the end; the count is the caller's.
    page.addListRow(makeRecord("BARBARA", "X", "2001-01-01", "SP", "9"));
    EXPECT_EQ(column(page, 0).at(2), "BARBARA");
    EXPECT_EQ(page.countLabel()->text(), "6");
}

// A click on a caption orders the list by that column, a second click the other way; the selected application
// stays selected; a refill starts again by first name.
TEST(ListPage, CaptionClicksSortAndDeletedFileCountsTheEmptyList)
{
    RegisterWindows w;
    writeDatabase(w.dataDir() + "2007.dbx", "",
                  {makeRecord("ZOFIA", platform::toStored(QStringLiteral("ŁOŚ")), "2000-01-04", "SP 2", "4"),
                   makeRecord("ADAM", "MAJ", "1999-12-31", "SP 10", "12"),
                   makeRecord("EWA", "LIS", "2001-05-01", "SP 1", "3")});
    w.useDatabase("2007.dbx");
    ListPage& page = w.registerWindow->listPage();
    w.registerWindow->show();
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    page.refillList();
    ASSERT_EQ(column(page, 0), (QStringList{"ADAM", "EWA", "ZOFIA"}));
    page.view()->makeCurrent(1); // EWA
    auto* header = page.view()->header();
    auto clickCaption = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(section) + 5, 5));
    };
    const struct
    {
        int section;
        QStringList firstNames;
    } clicks[] = {
        {1, {"EWA", "ZOFIA", "ADAM"}}, // LIS, ŁOŚ, MAJ: Ł after L
        {1, {"ADAM", "ZOFIA", "EWA"}}, // the other way
        {2, {"ADAM", "ZOFIA", "EWA"}}, // by date: 1999, 2000, 2001
        {4, {"EWA", "ZOFIA", "ADAM"}}, // by value: 3, 4, 12
        {3, {"EWA", "ZOFIA", "ADAM"}}, // SP 1, SP 2, SP 10: numbers in names by value
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.section);
        clickCaption(click.section);
        EXPECT_EQ(column(page, 0), click.firstNames);
        EXPECT_EQ(page.view()->currentIndex().data().toString(), "EWA");
    }
    page.refillList();
    EXPECT_EQ(column(page, 0), (QStringList{"ADAM", "EWA", "ZOFIA"}));
    EXPECT_EQ(header->sortIndicatorSection(), 0);

    std::remove((w.dataDir() + "2007.dbx").c_str());
    page.refillList();
    EXPECT_EQ(page.rowCount(), 0);
    // The count is of the rows the list holds, never an old one over an empty list.
    EXPECT_EQ(page.countLabel()->text(), "0");
    EXPECT_EQ(w.dialogs.boxes,
              (std::vector<Box>{{"warning", storage_texts::wording(
                                                baza::Note(baza::Problem::Missing, {}, w.dataDir() + "2007.dbx"))}}));
}

TEST(ListPage, ClicksKeysAndDoubleClicksRaiseTheirEvents)
{
    RegisterWindows w;
    writeDatabase(w.dataDir() + "2007.dbx", "",
                  {makeRecord("ADAM", "A", "2000-01-01", "SP", "1"), makeRecord("EWA", "E", "2000-01-01", "SP", "2")});
    w.useDatabase("2007.dbx");
    ListPage& page = w.registerWindow->listPage();
    w.registerWindow->show();
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    page.refillList();
    QSignalSpy clicks(&page, &ListPage::rowClicked);
    QSignalSpy keys(&page, &ListPage::keyTyped);
    QSignalSpy doubles(&page, &ListPage::openRequested);
    auto* view = page.view();
    const QPoint second = view->visualRect(page.model()->index(1, 1)).center();

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(view->currentRow(), 1);

    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(keys.count(), 0);
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(keys.count(), 1);

    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second);
    ASSERT_EQ(doubles.count(), 1);
    // The key of the row that the double click left current, as stored.
    const auto key = doubles.first().first().value<baza::RecordKey>();
    const platform::ReportRow& current = page.model()->row(view->currentRow());
    EXPECT_EQ(QString::fromStdString(key.firstName), current[0]);
    EXPECT_EQ(QString::fromStdString(key.lastName), current[1]);
    EXPECT_EQ(QString::fromStdString(key.birthDate), current[2]);
    EXPECT_EQ(QString::fromStdString(key.school), current[3]);

    // Filled again, the list keeps the same application current.
    ASSERT_GE(view->currentRow(), 0);
    const platform::ReportRow before = page.model()->row(view->currentRow());
    page.refillList();
    ASSERT_GE(view->currentRow(), 0);
    EXPECT_EQ(page.model()->row(view->currentRow()), before);
}
