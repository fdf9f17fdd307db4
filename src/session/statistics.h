// The year's counts for the clinic's report: by month of receipt, school, reason, decision and status.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <string>
#include <vector>

#include "session/value_counts.h"
#include "storage/record_store.h"

namespace session {

struct Category
{
    QString title;   // "Miesiąc wpływu"
    QString tabName; // "Miesiące"
    std::vector<CountRow> rows;
    // Shorter names of the rows for a chart's axis ("sty 26"), where the rows' own ones are long.
    QStringList shortLabels;
};

enum ByCategory { ByMonth = 0, BySchool, ByReason, ByDecision, ByStatus };

struct Statistics
{
    std::array<Category, 5> categories;
    int total = 0;
    // False when the file could not be read whole, and then the counts are not the year's: failure says why, with
    // storage's own warnings, which were kept for it instead of being shown.
    bool complete = true;
    QString failure;
    // Not complete because the clerk stopped the wait for another PC.
    bool cancelled = false;
};

// One walk of the file. Months run in calendar order, every month of the database's year shown even when
// empty; the status always shows "Poradnia" and "Archiwum"; the rest run from the largest count down. Texts that
// differ only in letter case and surrounding spaces count as one, named by their most frequent spelling.
Statistics computeStatistics(const baza::StoreContext& store, const QString& databaseYear);

// "12,5" for a count out of the total, as a Polish spreadsheet reads it.
QString shareText(int count, int total);

std::string statisticsCsv(const Statistics& statistics, const QString& databaseYear);

} // namespace session
