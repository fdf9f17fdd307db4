// The list's quick filter, typed as a clerk types it: Ctrl+F, the words, Backspace, Escape.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/report_view.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "register/listed_model_rows.h"
#include "register/register_window.h"
#include "session/register_session.h"
#include "storage/database_file.h"
#include "storage/record_store.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"
#include "support/typing.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

// Builds a record from text with Polish letters, converting it to the stored form first. The birth
// date is the same for everyone, so it cannot tell the rows apart. The applicant is filled in
// afterwards, as makeRecord is not given one.
baza::RequestRecord child(const QString& first, const QString& last, const char* school, const char* number,
                          const QString& applicant)
{
    baza::RequestRecord record =
        makeRecord(platform::toStored(first), platform::toStored(last), "2010-05-06", school, number);
    baza::storeField(record.applicant, platform::toStored(applicant));
    return record;
}

// Opens the window on four children whose fields overlap on purpose: Piotr is one child's first
// name and part of another's applicant, and Wiśniewski is a surname here and, as Wiśniewska, an
// applicant there. A filter that looked at too few fields would miss rows.
struct QuickFilterTest : ::testing::Test
{
    QuickFilterTest()
    {
        writeDatabase(
            w.dataDir() + "2007.dbx", "",
            {child(QStringLiteral("ANNA"), QStringLiteral("ŁUKASIK-ŹREBIEC"), "SP 3", "17",
                   QStringLiteral("Matka Zofia Łukasik")),
             child(QStringLiteral("JAN"), QStringLiteral("NOWAK"), "SP 3", "118",
                   QStringLiteral("Ojciec Piotr Nowak, ul. Żółta 4")),
             child(QStringLiteral("ŻANETA"), QStringLiteral("KOWALSKA"), "GIMNAZJUM 2", "5",
                   QStringLiteral("Babcia Jadwiga Wiśniewska")),
             child(QStringLiteral("PIOTR"), QStringLiteral("WIŚNIEWSKI"), "SP 12", "31", QStringLiteral("Szkoła"))});
        w.useDatabase("2007.dbx");
        w.registerWindow->show();
        w.registerWindow->setActivePage(RegisterWindow::ListTab);
        // The window must be active for the keyboard tests: QApplication::focusWidget() reports
        // nothing while no window of the program has the focus.
        activate(*w.registerWindow);
        page().refillList();
    }
    ListPage& page() const { return w.registerWindow->listPage(); }
    QStringList surnames() const
    {
        QStringList texts;
        for (int r = 0; r < page().rowCount(); ++r)
            texts.append(page().model()->row(r)[1]);
        // Sorted so that the comparison does not depend on the order of the list. The expected
        // names must go through the same sort, which goes by character code and puts
        // ŁUKASIK-ŹREBIEC after WIŚNIEWSKI.
        texts.sort();
        return texts;
    }
    // Ctrl+F from the list, then the words as typed.
    void filter(const QString& typed)
    {
        // Called again and again without emptying the box, so the words typed after Ctrl+F must
        // replace the earlier ones: "Źrebiec" added to "lukasik" would match nothing. A failed
        // ASSERT here leaves just this function, and the calling test goes on.
        page().view()->setFocus();
        QTest::keyClick(page().view(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), page().filterBox());
        typeText(page().filterBox(), typed);
    }

    RegisterWindows w;
};

} // namespace

TEST_F(QuickFilterTest, ShowsTheRowsHoldingEveryWordInAnyOfFiveFields)
{
    struct Case
    {
        QString typed;
        QStringList shown;
    };
    const QString lukasik = QStringLiteral("ŁUKASIK-ŹREBIEC");
    // Words match parts of a field, and each may match in a different one. "sp 3" finds WIŚNIEWSKI
    // through school "SP 12" and number "31". "piotr 12" leaves NOWAK out, whose applicant is
    // Piotr but who has no 12 in any field. "sp kowal" finds nobody, as KOWALSKA's school is
    // "GIMNAZJUM 2".
    const std::vector<Case> cases = {
        {QStringLiteral("lukasik"), {lukasik}},
        {QStringLiteral("Źrebiec"), {lukasik}},
        {QStringLiteral("anna"), {lukasik}},
        // The number, the school, the applicant, and letters with and without their marks in the applicant.
        {QStringLiteral("118"), {QStringLiteral("NOWAK")}},
        {QStringLiteral("sp 3"), {lukasik, QStringLiteral("NOWAK"), QStringLiteral("WIŚNIEWSKI")}},
        {QStringLiteral("sp 3 szkoła"), {QStringLiteral("WIŚNIEWSKI")}},
        {QStringLiteral("zolta"), {QStringLiteral("NOWAK")}},
        {QStringLiteral("wisniew"), {QStringLiteral("KOWALSKA"), QStringLiteral("WIŚNIEWSKI")}},
        // Several words, each in any field: all must stand somewhere.
        {QStringLiteral("  nowak   piotr "), {QStringLiteral("NOWAK")}},
        {QStringLiteral("piotr 12"), {QStringLiteral("WIŚNIEWSKI")}},
        {QStringLiteral("sp kowal"), {}},
        // A word never spans two fields.
        {QStringLiteral("ANNAŁUKASIK"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        filter(c.typed);
        QStringList expected = c.shown;
        expected.sort();
        EXPECT_EQ(surnames(), expected);
        EXPECT_EQ(page().countLabel()->text(), QStringLiteral("Filtr: %1 z 4").arg(c.shown.size()));
    }
}

TEST_F(QuickFilterTest, BackspaceWidensEscapeEmptiesAndTheKeyboardGoesOnToTheList)
{
    filter(QStringLiteral("nowakx"));
    EXPECT_EQ(surnames(), QStringList());
    // No row is shown at this point, so the shorter word has to be looked for in the whole list
    // again; a search among the rows shown could never bring NOWAK back.
    QTest::keyClick(page().filterBox(), Qt::Key_Backspace);
    EXPECT_EQ(surnames(), QStringList{QStringLiteral("NOWAK")});
    // Typed on from here, the filter looks only among the rows it shows, and still finds what it should.
    typeText(page().filterBox(), QStringLiteral(" jan"));
    EXPECT_EQ(surnames(), QStringList{QStringLiteral("NOWAK")});
    // Escape works in two steps: the first empties the box and brings back all four rows, with a
    // plain count in the label; the second, in the empty box, returns the keyboard to the list.
    QTest::keyClick(page().filterBox(), Qt::Key_Escape);
    EXPECT_EQ(page().filterBox()->text(), QString());
    EXPECT_EQ(page().rowCount(), 4);
    EXPECT_EQ(page().countLabel()->text(), QStringLiteral("4"));
    QTest::keyClick(page().filterBox(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), page().view());

    // Down goes from the box to the first row shown, and Enter there opens that child.
    filter(QStringLiteral("kowalska"));
    QTest::keyClick(page().filterBox(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), page().view());
    EXPECT_EQ(page().currentRow(), 0);
    // KOWALSKA is third in the file but row 0 under the filter. Opening her shows that the row is
    // taken from the filtered list and not from the position in the file.
    QTest::keyClick(page().view(), Qt::Key_Return);
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ShowTab);
    EXPECT_EQ(control<QLineEdit>(*w.registerWindow, "Edit13")->text(), QStringLiteral("KOWALSKA"));
}

// The filter stays over a sort and over the list following another PC's add; what goes out (printing, the
// spreadsheet) is what the filter shows.
TEST_F(QuickFilterTest, SortsRefillsAndExportsKeepTheFilter)
{
    // Leaves out KOWALSKA alone, whose school has no "sp" in its name. She is the row to watch for
    // in the export below.
    filter(QStringLiteral("sp"));
    ASSERT_EQ(page().rowCount(), 3);
    page().view()->header()->setSortIndicator(4, Qt::DescendingOrder);
    QStringList numbers;
    for (int r = 0; r < page().rowCount(); ++r)
        numbers.append(page().model()->row(r)[4]);
    // The order is by value: compared as text, descending order would give 31, 17, 118.
    EXPECT_EQ(numbers, (QStringList{"118", "31", "17"}));

    RecordingNotices notices;
    baza::DatabaseHeader header;
    baza::readHeader(w.databasePath(), header);
    const baza::RequestRecord other =
        child(QStringLiteral("OLA"), QStringLiteral("ZIĘBA"), "SP 7", "40", QStringLiteral("Matka"));
    // Writes straight to the file, past the window, as another PC would. The school "SP 7" lets
    // the new child through the filter, so after F5 the list shows 4 of 5.
    ASSERT_EQ(baza::addRecord({w.databasePath(), notices}, header, other, "40").outcome, baza::AddOutcome::Added);
    QTest::keyClick(page().view(), Qt::Key_F5);
    EXPECT_EQ(page().rowCount(), 4);
    EXPECT_EQ(page().countLabel()->text(), QStringLiteral("Filtr: 4 z 5"));

    // The export is handed the rows of the model the list shows, which is how the filter reaches
    // the spreadsheet.
    const ListedModelRows listed(*page().model());
    const session::ListCsv csv = w.session().exportList(listed).csv;
    ASSERT_TRUE(csv.complete);
    const QString text = QString::fromUtf8(csv.text.joined());
    EXPECT_EQ(csv.rows, 4);
    EXPECT_TRUE(text.contains(QStringLiteral("ZIĘBA")));
    EXPECT_TRUE(text.contains(QStringLiteral("ŁUKASIK-ŹREBIEC")));
    // None of the four exported records holds this text in any field, so finding it would mean
    // that the hidden row went out too.
    EXPECT_FALSE(text.contains(QStringLiteral("KOWALSKA")));
}
