/*
 * Builds the title, subtitle and tables of each printed form, leaving the cells to a row function
 * that the table carries and that is called with a row number later. What such a function captures
 * decides what must stay alive: the list forms refer to the caller's list, while the application
 * and statistics forms hold their own copies. The waiting form is the list form with new headings.
 */
#include "report/documents.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "platform/date_picker.h"
#include "platform/text_codec.h"
#include "session/all_years.h"
#include "session/field_presentation.h"

namespace report {

namespace {

QString printedOn(const QDate& printed)
{
    return QStringLiteral("wydrukowano %1").arg(platform::DateTexts().text(printed));
}

} // namespace

QString databaseYear(const std::string& databaseFileName)
{
    return session::yearOf(databaseFileName);
}

PrintDocument listDocument(const session::ListedRows& list, const std::string& databaseFileName, const QDate& printed)
{
    PrintDocument document;
    document.title = QStringLiteral("Lista wniosków — baza %1").arg(databaseYear(databaseFileName));
    document.subtitle = QStringLiteral("Wniosków na liście: %1, %2").arg(list.rowCount()).arg(printedOn(printed));
    PrintTable table;
    // The widths of the list's columns, in the list's order.
    constexpr std::array<double, session::listColumnCount> widths = {1.6, 1.8, 1.6, 2.5, 0.8};
    // The row number stands before everything else. A leading caption below gets 0.17 of width per
    // character but at least 0.6: 3 characters would give 0.51 and so get 0.6, 10 characters get
    // 1.7.
    table.columns = {{QStringLiteral("Lp."), 0.6}};
    // A view's own columns (the days an application has waited) stand first, as in the view.
    for (const QString& caption : list.leadingCaptions())
        table.columns.push_back({caption, std::max(0.6, 0.17 * static_cast<double>(caption.size()))});
    const QStringList captions = session::listCaptions();
    for (int column = 0; column < session::listColumnCount; ++column)
        table.columns.push_back({captions[column], widths[static_cast<std::size_t>(column)]});
    table.rows = list.rowCount();
    // Dates as the list and the form show them.
    constexpr int dateColumn = session::presentationOf(baza::Field::BirthDate).listColumn;
    // The list is held by reference and read only when a row is asked for; the date texts are the
    // function's own. The cells must follow the order in which the columns were added above.
    table.row = [&list, dates = platform::DateTexts()](int r) {
        QStringList cells = {QString::number(r + 1)};
        // Each leading text goes through the date wording, whichever column it belongs to; of the
        // list's own columns only the birth date does.
        for (const QString& text : list.leadingTexts(r))
            cells.append(dates.storedText(text));
        const platform::ReportRow texts = list.texts(r);
        for (int column = 0; column < session::listColumnCount; ++column) {
            const QString& text = texts[static_cast<std::size_t>(column)];
            cells.append(column == dateColumn ? dates.storedText(text) : text);
        }
        return cells;
    };
    document.tables.push_back(std::move(table));
    return document;
}

// The table, leading columns included, comes from listDocument, so its row function still refers
// to the list. pastLimit is printed as given, not counted here.
PrintDocument waitingDocument(const session::ListedRows& list, const std::string& databaseFileName,
                              const QDate& printed, int limitDays, int pastLimit)
{
    PrintDocument document = listDocument(list, databaseFileName, printed);
    document.title = QStringLiteral("Czekające na decyzję — baza %1").arg(databaseYear(databaseFileName));
    // Each arg call fills the lowest marker left, so the calls must stay in the order of the
    // numbers.
    document.subtitle = QStringLiteral("Wniosków bez decyzji: %1, po terminie %2 dni: %3, %4")
                            .arg(list.rowCount())
                            .arg(limitDays)
                            .arg(pastLimit)
                            .arg(printedOn(printed));
    return document;
}

// The texts are converted during the call, so unlike the list the caller's array need not outlive
// the document.
PrintDocument applicationDocument(const std::array<std::string, session::fieldCount>& texts,
                                  const std::string& databaseFileName, const QDate& printed)
{
    constexpr std::size_t numberField = session::shownIndex(baza::Field::Number);
    PrintDocument document;
    document.title = QStringLiteral("Wniosek nr %1").arg(platform::fromStored(texts[numberField]));
    // One arg call fills both markers at once, so a percent sign in the first text cannot be taken
    // for a marker.
    document.subtitle = QStringLiteral("Baza %1, %2").arg(databaseYear(databaseFileName), printedOn(printed));
    // Shared, because the row function outlives this call and may be copied; its copies then use
    // the same cells.
    auto cells = std::make_shared<std::vector<QStringList>>();
    const platform::DateTexts dates;
    // Positions in texts, not field identifiers, since the loop below compares them with i.
    const std::size_t dateFields[] = {session::shownIndex(baza::Field::BirthDate),
                                      session::shownIndex(baza::Field::ReceivedDate)};
    for (std::size_t i = 0; i < session::fieldCount; ++i) {
        // Memo fields keep their line breaks on paper; CR LF would print as two.
        QString value = platform::fromStored(texts[i]);
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (std::find(std::begin(dateFields), std::end(dateFields), i) != std::end(dateFields))
            value = dates.storedText(value);
        cells->push_back({session::fieldCaptions()[i] + QStringLiteral(" :"), value});
    }
    PrintTable table;
    // The columns have no captions and the header is off: each row's first cell already names its
    // field.
    table.columns = {{QString(), 1}, {QString(), 3}};
    table.showHeader = false;
    table.wrap = true;
    table.rows = static_cast<int>(cells->size());
    table.row = [cells](int r) { return (*cells)[static_cast<std::size_t>(r)]; };
    document.tables.push_back(std::move(table));
    return document;
}

// The year comes as finished text, not as a file name, and the parameter hides the function
// databaseYear here.
PrintDocument statisticsDocument(const session::Statistics& statistics, const QString& databaseYear,
                                 const QDate& printed, const std::array<QImage, 5>& charts)
{
    PrintDocument document;
    document.title = QStringLiteral("Statystyki — baza %1").arg(databaseYear);
    document.subtitle =
        QStringLiteral("Wniosków: %1, wydrukowano %2").arg(statistics.total).arg(platform::DateTexts().text(printed));
    // Categories and charts are paired by index, so there must be no more categories than the five
    // places in charts.
    for (std::size_t i = 0; i < statistics.categories.size(); ++i) {
        const session::Category& category = statistics.categories[i];
        PrintTable table;
        table.heading = category.title;
        table.columns = {
            {category.title, 4}, {QStringLiteral("Liczba wniosków"), 1.3}, {QStringLiteral("Udział %"), 1}};
        // One more than the category's rows, for the total: with 3 rows, r = 0 to 2 are theirs and
        // r = 3 is "Razem".
        table.rows = static_cast<int>(category.rows.size()) + 1;
        table.lastRowIsTotal = true;
        const int total = statistics.total;
        // The rows and the total are copied in, so the statistics may be gone by the time the
        // document is printed.
        table.row = [rows = category.rows, total](int r) {
            // The total row shows the number of all applications, which is also the base of every
            // share, and not a sum of the rows above it.
            if (r == static_cast<int>(rows.size()))
                return QStringList{QStringLiteral("Razem"), QString::number(total), session::shareText(total, total)};
            const session::CountRow& row = rows[static_cast<std::size_t>(r)];
            return QStringList{row.label, QString::number(row.count), session::shareText(row.count, total)};
        };
        // Without charts from the caller this is a null image.
        table.image = charts[i];
        document.tables.push_back(std::move(table));
    }
    return document;
}

} // namespace report
