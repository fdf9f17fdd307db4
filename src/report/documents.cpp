#include "report/documents.h"

#include <QFile>
#include <memory>

#include "platform/text_codec.h"
#include "session/field_presentation.h"

namespace report {

namespace {

QString printedOn(const QDate& printed)
{
    return QStringLiteral("wydrukowano %1").arg(printed.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace

QString databaseYear(const std::string& databaseFileName)
{
    QString name = QFile::decodeName(QByteArray::fromStdString(databaseFileName));
    if (name.endsWith(QStringLiteral(".dbx"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

PrintDocument listDocument(const ListedRows& list, const std::string& databaseFileName, const QDate& printed)
{
    PrintDocument document;
    document.title = QStringLiteral("Lista wniosków — baza %1").arg(databaseYear(databaseFileName));
    document.subtitle = QStringLiteral("Wniosków na liście: %1, %2").arg(list.rowCount()).arg(printedOn(printed));
    PrintTable table;
    // The widths of the list's columns, in the list's order.
    constexpr std::array<double, session::listColumnCount> widths = {1.6, 1.8, 1.6, 2.5, 0.8};
    table.columns = {{QStringLiteral("Lp."), 0.6}};
    const QStringList captions = session::listCaptions();
    for (int column = 0; column < session::listColumnCount; ++column)
        table.columns.push_back({captions[column], widths[static_cast<std::size_t>(column)]});
    table.rows = list.rowCount();
    table.row = [&list](int r) {
        QStringList cells = {QString::number(r + 1)};
        for (const QString& text : list.texts(r))
            cells.append(text);
        return cells;
    };
    document.tables.push_back(std::move(table));
    return document;
}

PrintDocument applicationDocument(const std::array<std::string, fieldCount>& texts, const std::string& databaseFileName,
                                  const QDate& printed)
{
    constexpr std::size_t numberField = session::shownIndex(baza::Field::Number);
    PrintDocument document;
    document.title = QStringLiteral("Wniosek nr %1").arg(platform::fromStored(texts[numberField]));
    document.subtitle = QStringLiteral("Baza %1, %2").arg(databaseYear(databaseFileName), printedOn(printed));
    auto cells = std::make_shared<std::vector<QStringList>>();
    for (std::size_t i = 0; i < fieldCount; ++i) {
        // Memo fields keep their line breaks on paper; CR LF would print as two.
        QString value = platform::fromStored(texts[i]);
        value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        cells->push_back({fieldCaptions()[i] + QStringLiteral(" :"), value});
    }
    PrintTable table;
    table.columns = {{QString(), 1}, {QString(), 3}};
    table.showHeader = false;
    table.wrap = true;
    table.rows = static_cast<int>(cells->size());
    table.row = [cells](int r) { return (*cells)[static_cast<std::size_t>(r)]; };
    document.tables.push_back(std::move(table));
    return document;
}

} // namespace report
