/*
 * Counts the records in a single walk and turns the counts into labelled rows for five categories,
 * then into CSV. The walk tallies stored bytes only; monthRows and ValueCounts::grouped convert
 * the distinct texts afterwards. Each record adds one to the total and one to each tally, so the
 * rows of every category add up to the total. A walk that breaks off still yields its partial
 * counts, marked as not complete.
 */
#include "session/statistics.h"

#include <QLocale>
#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/text_codec.h"
#include "session/csv_builder.h"
#include "session/walk_warnings.h"

namespace session {

namespace {

// The months' counts keyed by the stored (scrambled) "yyyy-mm": few distinct texts, converted once after the walk.
using Tally = std::unordered_map<std::string, int>;

const QString noText = QStringLiteral("(brak)");

std::vector<CountRow> rowsOf(const ValueCounts& counts)
{
    return counts.grouped(noText);
}

std::vector<CountRow> monthRows(const Tally& tally, const QString& databaseYear, QStringList& shortLabels)
{
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    // Keyed by the first day of the month, so iterating the map gives calendar order.
    std::map<QDate, int> months;
    int damaged = 0;
    for (const auto& [key, count] : tally) {
        // "2026-03" becomes 2026-03-01. A key that is empty, cut short or names no real month
        // gives an invalid date and is counted as damaged instead of being dropped.
        const QDate month = QDate::fromString(platform::fromStored(baza::scrambleText(key)) + QStringLiteral("-01"),
                                              QStringLiteral("yyyy-MM-dd"));
        if (month.isValid())
            months[month] += count;
        else
            damaged += count;
    }
    bool yearOk = false;
    const int year = databaseYear.toInt(&yearOk);
    // try_emplace adds only the months that are absent and leaves counted ones alone. When the
    // year is not a positive number, only the months found in the records are listed.
    if (yearOk && year > 0)
        for (int m = 1; m <= 12; ++m)
            months.try_emplace(QDate(year, m, 1), 0);
    std::vector<CountRow> rows;
    // A year's months fit under their bars by their short names alone; months of several years need the year.
    const bool oneYear = months.empty() || months.begin()->first.year() == months.rbegin()->first.year();
    // Each row gets one short label in the same pass, because the two lists are matched by
    // position. One record from December 2025 in the 2026 database makes 13 months, and then every
    // short label carries its year.
    for (const auto& [month, count] : months) {
        rows.push_back(
            {polish.standaloneMonthName(month.month()) + QLatin1Char(' ') + QString::number(month.year()), count});
        shortLabels.append(polish.standaloneMonthName(month.month(), QLocale::ShortFormat) +
                           (oneYear ? QString() : month.toString(QStringLiteral(" yy"))));
    }
    // Comes last, outside the calendar order, and only when there is something to show.
    if (damaged > 0) {
        rows.push_back({QStringLiteral("(nieprawidłowa data)"), damaged});
        shortLabels.append(QStringLiteral("?"));
    }
    return rows;
}

std::vector<CountRow> statusRows(const ValueCounts& counts)
{
    std::vector<CountRow> rows = rowsOf(counts);
    // These two rows stay first and keep this spelling, whatever the records use.
    std::vector<CountRow> result{{QStringLiteral("Poradnia"), 0}, {QStringLiteral("Archiwum"), 0}};
    for (const CountRow& row : rows) {
        // Looks at the two fixed rows only, not at those appended since. Grouping has already
        // merged spellings that differ in case, so at most one row matches each and its count can
        // be assigned, not added.
        auto known = std::find_if(result.begin(), result.begin() + 2, [&](const CountRow& r) {
            return r.label.compare(row.label, Qt::CaseInsensitive) == 0;
        });
        if (known != result.begin() + 2)
            known->count = row.count;
        else
            result.push_back(row);
    }
    return result;
}

} // namespace

Statistics computeStatistics(const baza::StoreContext& store, const QString& databaseYear)
{
    Tally months;
    // Indexed by ByCategory; the ByMonth slot stays empty, as months are tallied separately.
    std::array<ValueCounts, 5> tallies;
    Statistics result;
    WalkWarnings warnings(store.notices, WalkWarnings::Mode::Keep);
    const baza::Walked walked = baza::readAll(warnings.watching(store), [&](const baza::RequestRecord& r) {
        ++result.total;
        // The text is cut while still scrambled, which works only as long as its first seven bytes
        // can be unscrambled without the rest. A shorter text is taken whole.
        ++months[std::string(r.receivedDate.stored().substr(0, 7))];
        tallies[BySchool].add(r.school.stored());
        tallies[ByReason].add(r.examReason.stored());
        tallies[ByDecision].add(r.decision.stored());
        tallies[ByStatus].add(r.status.stored());
    });
    // The counts gathered so far are still turned into rows below, so a caller has to look at
    // complete before presenting them as the year's.
    if (const WalkOutcome outcome = warnings.outcome(walked); !outcome.whole()) {
        result.complete = false;
        result.failure = outcome.why();
        result.cancelled = outcome.cancelled;
    }
    QStringList monthLabels;
    // Has to run before the category is built, because it also fills monthLabels.
    std::vector<CountRow> monthCounts = monthRows(months, databaseYear, monthLabels);
    result.categories[ByMonth] = {QStringLiteral("Miesiąc wpływu"), QStringLiteral("Miesiące"), std::move(monthCounts),
                                  monthLabels};
    result.categories[BySchool] = {QStringLiteral("Szkoła"), QStringLiteral("Szkoły"), rowsOf(tallies[BySchool]), {}};
    result.categories[ByReason] = {
        QStringLiteral("Powód badania"), QStringLiteral("Powody"), rowsOf(tallies[ByReason]), {}};
    result.categories[ByDecision] = {
        QStringLiteral("Decyzja"), QStringLiteral("Decyzje"), rowsOf(tallies[ByDecision]), {}};
    result.categories[ByStatus] = {QStringLiteral("Stan"), QStringLiteral("Stan"), statusRows(tallies[ByStatus]), {}};
    return result;
}

QString shareText(int count, int total)
{
    // 100.0 makes the division a floating-point one: 1 of 8 gives 12.5, written "12,5". An empty
    // total gives "0,0" instead of a division by zero.
    const double share = total > 0 ? 100.0 * count / total : 0;
    return QLocale(QLocale::Polish, QLocale::Poland).toString(share, 'f', 1);
}

std::string statisticsCsv(const Statistics& statistics, const QString& databaseYear)
{
    CsvBuilder csv;
    csv.addText(QStringLiteral("Statystyki — baza %1").arg(databaseYear));
    csv.endRow();
    for (const Category& category : statistics.categories) {
        csv.endRow();
        csv.addText(category.title);
        csv.addText(QStringLiteral("Liczba wniosków"));
        csv.addText(QStringLiteral("Udział %"));
        csv.endRow();
        for (const CountRow& row : category.rows) {
            csv.addText(row.label);
            csv.addNumber(row.count);
            csv.addText(shareText(row.count, statistics.total));
            csv.endRow();
        }
        csv.addText(QStringLiteral("Razem"));
        csv.addNumber(statistics.total);
        // Gives "100,0", or "0,0" when there are no records.
        csv.addText(shareText(statistics.total, statistics.total));
        csv.endRow();
    }
    return csv.bytes();
}

} // namespace session
