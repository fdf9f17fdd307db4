/*
 * Counts applications by month, school, reason, decision and status, and checks the figures in
 * each form they are shown in. The fixture writes seven records to a database file and runs
 * computeStatistics on it; the resulting Statistics then feeds the chart, image, CSV and window
 * tests, so a changed record shifts expected values in many of them. Tests that need other data
 * write a second database beside the first or build a Category by hand. Charts are checked through
 * their Qt series and axes with barsOf, and once by the pixels of the drawn image.
 */
#include <QBarSet>
#include <QBarCategoryAxis>
#include <QAbstractBarSeries>
#include <QChart>
#include <QChartView>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

#include "platform/text_codec.h"
#include "session/statistics.h"
#include "report/statistics_chart.h"
#include "report/statistics_window.h"
#include "support/db_fixture.h"
#include "support/external_readers.h"
#include "support/recording_dialogs.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"

using namespace testing_support;
using session::CountRow;

namespace {

// Builds a record in which just the counted fields vary. The number also goes into the surname,
// K1, K2 and so on, which keeps records with equal counted fields apart. The school alone is
// converted with toStored, because it is the one argument that carries Polish letters.
baza::RequestRecord counted(const QString& school, const char* received, const char* reason, const char* decision,
                            const char* status, int number)
{
    baza::RecordValues v;
    v.firstName = "JAN";
    v.lastName = "K" + std::to_string(number);
    v.applicant = "MATKA";
    v.birthDate = "2001-01-01";
    v.school = platform::toStored(school);
    v.schoolClass = "1";
    v.receivedDate = received;
    v.examReason = reason;
    v.decision = decision;
    v.status = status;
    return baza::buildRecord(v, std::to_string(number));
}

// Seven records chosen so that the categories have clear orders: SP1 has four (1, 2, 5, 7), SP2
// two (3, 6) and SP ŁÓDŹ one. Record 5 falls in the following year, and record 6 has a month that
// is not a number and no reason, decision or status, which feeds the rows for missing and invalid
// values.
std::vector<baza::RequestRecord> yearOfRecords()
{
    const QString sp1 = QStringLiteral("SP1"), sp2 = QStringLiteral("SP2"), lodz = QStringLiteral("SP ŁÓDŹ");
    return {counted(sp1, "2007-01-15", "Dysleksja", "Opinia", "Poradnia", 1),
            counted(sp1, "2007-01-20", "Dysleksja", "", "Archiwum", 2),
            counted(sp2, "2007-03-02", "Mutyzm", "Orzeczenie", "Poradnia", 3),
            counted(lodz, "2007-03-30", "Dysleksja", "Opinia", "Poradnia", 4),
            counted(sp1, "2008-01-05", "Mutyzm", "Opinia", "Poradnia", 5),
            counted(sp2, "2007-1x-01", "", "", "", 6),
            counted(sp1, "2007-12-31", "Dysleksja", "Opinia", "Archiwum", 7)};
}

// Each test gets a fresh folder and freshly computed statistics. The work is done in the
// constructor's body, when dir and notices already exist, and the file has to be written before it
// is counted.
struct StatisticsTest : ::testing::Test
{
    StatisticsTest()
    {
        writeDatabase(dir.file("2007.dbx"), "", yearOfRecords());
        statistics = session::computeStatistics({dir.file("2007.dbx"), notices}, QStringLiteral("2007"));
    }
    // The enum value serves as the index into categories, so the two orders must agree. The
    // reference points into statistics and lives as long as the fixture.
    const std::vector<CountRow>& rows(session::ByCategory kind) const
    {
        return statistics.categories[static_cast<std::size_t>(kind)].rows;
    }

    TempDir dir;
    RecordingNotices notices;
    session::Statistics statistics;
};

// Gives all twelve months of the year at zero, then fills in the named ones. Months are passed
// from 1 to 12, so {3, 2} sets index 2, "marzec 2007", to two.
std::vector<CountRow> monthsOf2007(std::initializer_list<std::pair<int, int>> counts)
{
    const QString names[] = {"styczeń", "luty",     "marzec",   "kwiecień",    "maj",      "czerwiec",
                             "lipiec",  "sierpień", "wrzesień", "październik", "listopad", "grudzień"};
    std::vector<CountRow> months;
    for (const QString& name : names)
        months.push_back({name + QStringLiteral(" 2007"), 0});
    for (const auto& [month, count] : counts)
        months[static_cast<std::size_t>(month - 1)].count = count;
    return months;
}

// The bars of a chart: its category labels and the values of its one bar set, in drawing order.
std::pair<QStringList, QList<qreal>> barsOf(QChart* chart)
{
    auto* series = qobject_cast<QAbstractBarSeries*>(chart->series().value(0));
    EXPECT_NE(series, nullptr);
    QList<qreal> values;
    QBarSet* set = series->barSets().value(0);
    for (int i = 0; i < set->count(); ++i)
        values.append(set->at(i));
    QStringList labels;
    // The chart also has axes that are not categories; the cast leaves them out, and the labels
    // are found whichever side the category axis is on.
    for (QAbstractAxis* axis : chart->axes())
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
            labels = categories->categories();
    return {labels, values};
}

} // namespace

TEST_F(StatisticsTest, CountsOfEachKindWithTheTotal)
{
    EXPECT_TRUE(statistics.complete);
    EXPECT_EQ(statistics.total, 7);
    // Records 1 and 2 fall in January, 3 and 4 in March, and 7 in December. Months without an
    // application keep their row at zero.
    std::vector<CountRow> months = monthsOf2007({{1, 2}, {3, 2}, {12, 1}});
    // Months outside the database's year get a row only where something was counted, so 2008 adds
    // January alone. The invalid date comes last, and the rows still add up to seven.
    months.push_back({QStringLiteral("styczeń 2008"), 1});
    months.push_back({QStringLiteral("(nieprawidłowa data)"), 1});
    EXPECT_EQ(rows(session::ByMonth), months);
    // Rows other than months run from the largest count down. The row for missing values has no
    // fixed place: it is second among the decisions, with two, and last among the reasons, with
    // one.
    EXPECT_EQ(rows(session::BySchool), (std::vector<CountRow>{{"SP1", 4}, {"SP2", 2}, {QStringLiteral("SP ŁÓDŹ"), 1}}));
    EXPECT_EQ(rows(session::ByReason), (std::vector<CountRow>{{"Dysleksja", 4}, {"Mutyzm", 2}, {"(brak)", 1}}));
    EXPECT_EQ(rows(session::ByDecision), (std::vector<CountRow>{{"Opinia", 4}, {"(brak)", 2}, {"Orzeczenie", 1}}));
    EXPECT_EQ(rows(session::ByStatus), (std::vector<CountRow>{{"Poradnia", 4}, {"Archiwum", 2}, {"(brak)", 1}}));
    // An unreadable date in a record is counted in its own row and does not raise a notice.
    EXPECT_TRUE(notices.notes.empty());
}

// One decision typed three ways is one bar, named as it was typed most often; so are reasons, schools and statuses.
TEST_F(StatisticsTest, TextsThatDifferOnlyInLetterCaseAndSurroundingSpacesAreCountedAsOne)
{
    const QString sp1 = QStringLiteral("SP 1");
    // Seven spellings that should fold into few rows. The reason "dysleksja" occurs twice and its
    // two variants once each, so the lower-case form names the row of four. A decision made of
    // spaces alone counts as missing, and "sp łódź" must match "SP ŁÓDŹ", so folding has to cover
    // Polish letters too.
    const struct
    {
        const char* reason;
        const char* decision;
        const char* status;
        QString school;
    } typed[] = {
        {"dysleksja", "Opinia", "Poradnia", sp1},
        {"Dysleksja ", "opinia", "poradnia", "sp 1"},
        {" DYSLEKSJA", "opinia ", "Archiwum", sp1},
        {"dysleksja", " Orzeczenie", "ARCHIWUM ", sp1},
        {"Mutyzm", "orzeczenie", "Poradnia", "SP 2"},
        {"mutyzm", "   ", "", QStringLiteral("SP ŁÓDŹ")},
        {"", "Opinia", "Poradnia", QStringLiteral("sp łódź")},
    };
    std::vector<baza::RequestRecord> records;
    // The size is read before the record is added, so the numbers run from 1 to 7.
    for (const auto& t : typed)
        records.push_back(
            counted(t.school, "2009-01-15", t.reason, t.decision, t.status, static_cast<int>(records.size()) + 1));
    writeDatabase(dir.file("2009.dbx"), "", records);
    const session::Statistics counts =
        session::computeStatistics({dir.file("2009.dbx"), notices}, QStringLiteral("2009"));
    const struct
    {
        session::ByCategory kind;
        std::vector<CountRow> rows;
    } expected[] = {
        // Of "Opinia" twice and "opinia" (with or without a space) twice, the first in code order names the row.
        {session::ByDecision, {{"Opinia", 4}, {"Orzeczenie", 2}, {"(brak)", 1}}},
        {session::ByReason, {{"dysleksja", 4}, {"Mutyzm", 2}, {"(brak)", 1}}},
        {session::BySchool, {{"SP 1", 4}, {QStringLiteral("SP ŁÓDŹ"), 2}, {"SP 2", 1}}},
        // The two statuses keep their own names, whatever the spelling counted under them.
        {session::ByStatus, {{"Poradnia", 4}, {"Archiwum", 2}, {"(brak)", 1}}},
    };
    // The status row shows why fixed names matter: "Archiwum" and "ARCHIWUM " occur once each, and
    // by code order the capitals would win, yet the row must read "Archiwum".
    for (const auto& e : expected)
        EXPECT_EQ(counts.categories[e.kind].rows, e.rows) << counts.categories[e.kind].title.toStdString();
    EXPECT_EQ(counts.total, 7);
}

// With nothing to count, the kinds differ: months and the two statuses are known beforehand and
// appear at zero, while schools come from the records alone and give no rows.
TEST_F(StatisticsTest, EmptyDatabaseShowsTheYearsMonthsAndBothStatusesAtZero)
{
    writeDatabase(dir.file("2009.dbx"), "", {});
    const session::Statistics empty =
        session::computeStatistics({dir.file("2009.dbx"), notices}, QStringLiteral("2009"));
    EXPECT_EQ(empty.total, 0);
    // An ASSERT, because the next check reads index 11.
    ASSERT_EQ(empty.categories[session::ByMonth].rows.size(), 12u);
    EXPECT_EQ(empty.categories[session::ByMonth].rows[11], (CountRow{QStringLiteral("grudzień 2009"), 0}));
    // One year's months are named on a chart by their short names alone.
    EXPECT_EQ(empty.categories[session::ByMonth].shortLabels.first(), "sty");
    EXPECT_EQ(empty.categories[session::ByMonth].shortLabels.last(), "gru");
    EXPECT_EQ(empty.categories[session::ByStatus].rows, (std::vector<CountRow>{{"Poradnia", 0}, {"Archiwum", 0}}));
    EXPECT_TRUE(empty.categories[session::BySchool].rows.empty());
}

// Bars for schools and statuses lie across the chart, and the first category is drawn at the
// bottom. The expected lists are therefore the table rows reversed, with the largest last and so
// on top. Months stand upright and keep their order in time.
TEST_F(StatisticsTest, ChartsHaveOneBarPerRowLargestOnTop)
{
    struct ChartCase
    {
        session::ByCategory kind;
        QStringList labels;
        QList<qreal> values;
    };
    // Months are named short on the chart's axis.
    QStringList monthLabels;
    // The rows span 2007 and 2008, so the short names carry a two-digit year; the invalid date is
    // shortened to a question mark.
    for (const char* name : {"sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "paź", "lis", "gru"})
        monthLabels.append(QString::fromUtf8(name) + QStringLiteral(" 07"));
    monthLabels.append(QStringLiteral("sty 08"));
    monthLabels.append(QStringLiteral("?"));
    QList<qreal> monthValues;
    for (const CountRow& row : rows(session::ByMonth))
        monthValues.append(row.count);
    const std::vector<ChartCase> cases = {
        {session::ByMonth, monthLabels, monthValues},
        {session::BySchool, {QStringLiteral("SP ŁÓDŹ"), "SP2", "SP1"}, {1, 2, 4}},
        {session::ByStatus, {"(brak)", "Archiwum", "Poradnia"}, {1, 2, 4}},
    };
    for (const ChartCase& c : cases) {
        // categoryChart hands over a chart that the caller owns; the unique_ptr deletes it after
        // each case.
        std::unique_ptr<QChart> chart(report::categoryChart(statistics.categories[c.kind], c.kind));
        const auto [labels, values] = barsOf(chart.get());
        EXPECT_EQ(labels, c.labels) << c.kind;
        EXPECT_EQ(values, c.values) << c.kind;
    }
}

// Fifteen schools with counts from 20 down to 6 are more than the chart holds. Eleven keep their
// own bar, and SP11 to SP14, with 9, 8, 7 and 6, merge into one bar of 30, which makes chartBars
// twelve. A different limit changes both the "(4)" and the sum here. The merged bar comes first in
// the series, so it is drawn at the bottom.
TEST(StatisticsChart, ManySchoolsShareTheLastBar)
{
    session::Category schools{QStringLiteral("Szkoła"), QStringLiteral("Szkoły"), {}, {}};
    for (int i = 0; i < 15; ++i)
        schools.rows.push_back({QStringLiteral("SP%1").arg(i), 20 - i});
    std::unique_ptr<QChart> chart(report::categoryChart(schools, session::BySchool));
    const auto [labels, values] = barsOf(chart.get());
    ASSERT_EQ(values.size(), report::chartBars);
    EXPECT_EQ(labels.first(), QStringLiteral("pozostałe (4)"));
    EXPECT_EQ(values.first(), 9 + 8 + 7 + 6);
    EXPECT_EQ(labels.last(), "SP0");
    EXPECT_EQ(values.last(), 20);
}

TEST_F(StatisticsTest, PrintedChartsHoldTheirBarsAndMonthsOfTwoYearsStandUpright)
{
    // The picture that goes on paper: one run of the bars' colour across it for every row with a count.
    for (const session::ByCategory kind : {session::ByMonth, session::BySchool}) {
        const session::Category& category = statistics.categories[kind];
        const QImage image = report::chartImage(category, kind, QSize(900, 420));
        ASSERT_EQ(image.size(), QSize(900, 420));
        // Has to equal the colour the chart paints its bars with, as pixels are compared exactly.
        const QRgb bar = QColor(70, 110, 170).rgb();
        // School bars lie across the picture, so it is scanned row by row; month bars stand
        // upright and are scanned column by column. Each scan line then crosses a bar at a right
        // angle to the direction in which bars are counted.
        const bool across = kind != session::ByMonth;
        const int lines = across ? image.height() : image.width();
        const int length = across ? image.width() : image.height();
        int runs = 0;
        bool inBar = false;
        for (int line = 0; line < lines; ++line) {
            bool hit = false;
            for (int at = 0; at < length && !hit; ++at)
                hit = (across ? image.pixel(at, line) : image.pixel(line, at)) == bar;
            // Adds one where a line with the bar colour follows a line without it, so a bar many
            // pixels thick counts once. Neighbouring bars need a gap between them to be told
            // apart, as December 2007, January 2008 and the invalid date do here.
            runs += hit && !inBar;
            inBar = hit;
        }
        // Rows at zero draw no bar and are left out: five of the fourteen month rows have a count,
        // and all three schools.
        const auto counted = std::count_if(category.rows.begin(), category.rows.end(),
                                           [](const CountRow& row) { return row.count > 0; });
        EXPECT_EQ(runs, counted) << kind;
    }
    // Months of 2007 and 2008 carry their year; side by side they would overlap.
    const auto angleOf = [](const session::Category& category, session::ByCategory kind) {
        std::unique_ptr<QChart> chart(report::categoryChart(category, kind));
        for (QAbstractAxis* axis : chart->axes(Qt::Horizontal | Qt::Vertical))
            if (qobject_cast<QBarCategoryAxis*>(axis))
                return axis->labelsAngle();
        // A value that matches neither expected angle, so a chart without a category axis fails
        // the checks below.
        return -1;
    };
    EXPECT_EQ(angleOf(statistics.categories[session::ByMonth], session::ByMonth), -90);
    EXPECT_EQ(angleOf(statistics.categories[session::BySchool], session::BySchool), 0);
    // Labels without a year are short enough to stay level, so the angle depends on the labels and
    // not on the kind alone.
    const session::Category oneYear{QStringLiteral("Miesiąc wpływu"),
                                    QStringLiteral("Miesiące"),
                                    {{QStringLiteral("styczeń 2007"), 2}, {QStringLiteral("luty 2007"), 1}},
                                    {QStringLiteral("sty"), QStringLiteral("lut")}};
    EXPECT_EQ(angleOf(oneYear, session::ByMonth), 0);
}

TEST_F(StatisticsTest, CsvHoldsEachTableWithItsTotal)
{
    writeBytes(dir.file("statystyki.csv"), session::statisticsCsv(statistics, QStringLiteral("2007")));
    const std::vector<QStringList> csv = readCsvWithPython(dir.file("statystyki.csv"));
    // The tables follow one another in the file, so the school table is found by its heading row
    // and the lines after it are read by their distance from it.
    const auto at =
        std::find(csv.begin(), csv.end(),
                  QStringList{QStringLiteral("Szkoła"), QStringLiteral("Liczba wniosków"), QStringLiteral("Udział %")});
    ASSERT_NE(at, csv.end());
    // Shares have one decimal after a comma: 4 of 7 is 57.14, written "57,1", and 1 of 7 is 14.29,
    // written "14,3".
    EXPECT_EQ(*(at + 1), (QStringList{"SP1", "4", "57,1"}));
    EXPECT_EQ(*(at + 3), (QStringList{QStringLiteral("SP ŁÓDŹ"), "1", "14,3"}));
    EXPECT_EQ(*(at + 4), (QStringList{"Razem", "7", "100,0"}));
    // One total line for each of the five kinds, all with the same sum, as each application is
    // counted once in each kind.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), QStringList{"Razem", "7", "100,0"}), 5);
}

TEST_F(StatisticsTest, WindowShowsTablesAndChartsOfEveryKind)
{
    RecordingDialogs dialogs;
    auto* window = new report::StatisticsWindow(statistics, "2007.dbx", QDate(2026, 12, 15), dialogs, nullptr);
    window->show();
    // Steps through the kinds by number, so ByMonth has to stay the first and ByStatus the last,
    // with no gaps between them.
    for (int kind = session::ByMonth; kind <= session::ByStatus; ++kind) {
        const auto k = static_cast<session::ByCategory>(kind);
        QTableWidget* table = window->table(k);
        ASSERT_NE(table, nullptr);
        const std::vector<CountRow>& expected = rows(k);
        // The extra row is the total, checked after the loop as the table's last row.
        ASSERT_EQ(table->rowCount(), static_cast<int>(expected.size()) + 1);
        for (std::size_t r = 0; r < expected.size(); ++r) {
            EXPECT_EQ(table->item(static_cast<int>(r), 0)->text(), expected[r].label);
            EXPECT_EQ(table->item(static_cast<int>(r), 1)->text(), QString::number(expected[r].count));
        }
        EXPECT_EQ(table->item(table->rowCount() - 1, 0)->text(), "Razem");
        EXPECT_EQ(table->item(table->rowCount() - 1, 1)->text(), "7");
        ASSERT_NE(window->chartView(k), nullptr);
        // Months are never merged; the other kinds keep at most chartBars bars.
        const int bars = static_cast<int>(expected.size());
        EXPECT_EQ(barsOf(window->chartView(k)->chart()).second.size(),
                  k == session::ByMonth ? bars : std::min(bars, report::chartBars));
    }
    window->close();
    // Opening, filling and closing the window must not bring up a dialog.
    EXPECT_TRUE(dialogs.boxes.empty());
}
