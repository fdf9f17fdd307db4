#include "session/list_export.h"

#include <QHashFunctions>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text_codec.h"
#include "session/csv_builder.h"
#include "session/record_fields.h"
#include "session/walk_warnings.h"
#include "session/field_presentation.h"
#include "storage/field_table.h"

namespace session {

namespace {

using session::listedFields;

// Each stored byte as the list shows it, from the program's own codec; 0 for a byte the list leaves out.
const std::array<char16_t, 256>& shownChars()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> result{};
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString shown = platform::fromStored(std::string_view(&byte, 1));
            result[static_cast<std::size_t>(b)] = shown.isEmpty() ? 0 : shown[0].unicode();
        }
        return result;
    }();
    return table;
}

// A field as the list shows it.
struct ShownField
{
    char16_t chars[255];
    qsizetype size = 0;

    void show(std::string_view plain)
    {
        const auto& table = shownChars();
        size = 0;
        for (const char byte : plain) {
            const char16_t c = table[static_cast<unsigned char>(byte)];
            if (c != 0 || byte == 0)
                chars[size++] = c;
        }
    }
    QStringView text() const { return QStringView(chars, size); }
};

using ShownKey = std::array<ShownField, session::listColumnCount>;
// A row's texts, one for each of the list's columns.
using ShownTexts = std::array<QStringView, session::listColumnCount>;

ShownTexts viewsOf(const platform::ReportRow& row)
{
    ShownTexts views;
    for (std::size_t column = 0; column < views.size(); ++column)
        views[column] = row[column];
    return views;
}

ShownTexts viewsOf(const ShownKey& key)
{
    ShownTexts views;
    for (std::size_t column = 0; column < views.size(); ++column)
        views[column] = key[column].text();
    return views;
}

const ShownTexts& viewsOf(const ShownTexts& texts)
{
    return texts;
}

// Rows kept by their five texts and looked up by the texts a record shows, without copying them.
struct TextsHash
{
    using is_transparent = void;
    std::size_t operator()(const auto& texts) const
    {
        const ShownTexts& v = viewsOf(texts);
        return qHashRange(v.begin(), v.end());
    }
};

struct SameTexts
{
    using is_transparent = void;
    bool operator()(const auto& a, const auto& b) const { return viewsOf(a) == viewsOf(b); }
};

// Rows whose application's position is not known, waiting for it by their five texts. Rows with equal texts sit in
// the order of the list, so they are taken in that order.
class WaitingRows
{
public:
    // The rows come in the order of the list.
    WaitingRows(const ListedRows& list, const std::vector<int>& rows)
    {
        for (const int r : rows)
            m_rows[list.texts(r)].push_back(r);
    }

    bool none() const { return m_rows.empty(); }

    // The first waiting row showing these texts, taken off; -1 when none waits.
    int take(const ShownTexts& texts)
    {
        const auto found = m_rows.find(texts);
        if (found == m_rows.end())
            return -1;
        std::vector<int>& rows = found->second;
        const int row = rows.front();
        rows.erase(rows.begin());
        if (rows.empty())
            m_rows.erase(found);
        return row;
    }

private:
    std::unordered_map<platform::ReportRow, std::vector<int>, TextsHash, SameTexts> m_rows;
};

// The list's entries by the position of their application in the file; entries of one position in the order of
// the list.
class PlacedEntries
{
public:
    // The rows of entries whose position is not known go to unplaced, in the order of the list.
    PlacedEntries(const ListedRows& list, const std::vector<int>& entryRows, std::vector<int>& unplaced)
        : m_next(entryRows.size(), -1)
    {
        for (int entry = 0; entry < static_cast<int>(entryRows.size()); ++entry) {
            const std::optional<std::uint64_t> position = list.entryPosition(entry);
            if (!position || *position >= baza::maxRecords) {
                unplaced.push_back(entryRows[static_cast<std::size_t>(entry)]);
                continue;
            }
            if (*position >= m_first.size())
                m_first.resize(*position + 1, -1);
            // Entries sharing a position are linked in the list's order.
            int* link = &m_first[*position];
            while (*link >= 0 &&
                   entryRows[static_cast<std::size_t>(*link)] < entryRows[static_cast<std::size_t>(entry)])
                link = &m_next[static_cast<std::size_t>(*link)];
            m_next[static_cast<std::size_t>(entry)] = *link;
            *link = entry;
        }
        std::sort(unplaced.begin(), unplaced.end());
    }

    // The first entry at this position that the record still shows, taken off; -1 when none.
    int take(const ListedRows& list, std::uint64_t position, const baza::RequestRecord& record)
    {
        if (position >= m_first.size())
            return -1;
        for (int* link = &m_first[position]; *link >= 0; link = &m_next[static_cast<std::size_t>(*link)]) {
            const int entry = *link;
            if (list.entryShows(entry, record)) {
                *link = m_next[static_cast<std::size_t>(entry)];
                return entry;
            }
        }
        return -1;
    }

private:
    std::vector<int> m_first;
    std::vector<int> m_next;
};

// A row without its application: the five texts it shows, in their columns, the rest empty.
std::string rowOnly(const platform::ReportRow& row)
{
    std::string out;
    std::array<QString, fieldCount> texts;
    for (std::size_t i = 0; i < row.size(); ++i)
        texts[session::shownIndex(listedFields[i])] = row[i];
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out.push_back(';');
        appendCsvField(out, texts[i].toStdString());
    }
    out += "\r\n";
    return out;
}

// A view's own columns of a row, each followed by the separator, to stand before the row's line.
std::string leadingFields(const QStringList& texts)
{
    std::string out;
    for (const QString& text : texts) {
        appendCsvField(out, text.toStdString());
        out.push_back(';');
    }
    return out;
}

} // namespace

ListCsv listCsv(const baza::StoreContext& store, const ListedRows& list)
{
    const std::size_t rows = static_cast<std::size_t>(list.rowCount());
    const std::vector<int> entryRows = list.entryRows();
    std::vector<int> unplaced;
    PlacedEntries placed(list, entryRows, unplaced);
    WaitingRows waiting(list, unplaced);
    // The records' lines, in file order, for each half of the file, with room for a little more than what most
    // registers' applications take, so that they rarely grow.
    std::array<std::string, 2> lines;
    for (std::string& half : lines)
        half.reserve(rows * 96);
    // Where each row's line stands: its half, and its place in that half's lines; size 0 while the row has none.
    struct LineOfRow
    {
        int half = 0;
        std::size_t at = 0;
        std::size_t size = 0;
    };
    std::vector<LineOfRow> lineOfRow(rows);
    const auto take = [&](int half, int row, const baza::RequestRecord& record) {
        std::array<char, recordCsvLineRoom> line;
        const std::size_t size = writeRecordCsvLine(line.data(), record);
        std::string& into = lines[static_cast<std::size_t>(half)];
        lineOfRow[static_cast<std::size_t>(row)] = {half, into.size(), size};
        into.append(line.data(), size);
    };
    WalkWarnings warnings(store.notices, WalkWarnings::Mode::Keep);
    baza::Walked walked = baza::Walked::Nothing;
    if (waiting.none()) {
        // Every row is found by its position, each record's at its own: the two halves of the file touch no row, no
        // entry and no line of the other's.
        walked = baza::readAllInHalves(warnings.watching(store),
                                       [&](int half, std::uint64_t position, const baza::RequestRecord& record) {
                                           if (const int entry = placed.take(list, position, record); entry >= 0)
                                               take(half, entryRows[static_cast<std::size_t>(entry)], record);
                                       });
    } else {
        ShownKey shown;
        walked = baza::readAllIndexed(
            warnings.watching(store), [&](std::uint64_t position, const baza::RequestRecord& record) {
                const int entry = placed.take(list, position, record);
                int row = entry >= 0 ? entryRows[static_cast<std::size_t>(entry)] : -1;
                if (row < 0 && waiting.none())
                    return;
                if (row < 0) {
                    // Scrambling twice gives the plain text back.
                    for (std::size_t k = 0; k < listedFields.size(); ++k)
                        shown[k].show(baza::scrambleText(baza::storedOf(record, listedFields[k])));
                    row = waiting.take(viewsOf(shown));
                    if (row < 0)
                        return;
                }
                take(0, row, record);
            });
    }

    ListCsv result;
    result.rows = static_cast<int>(rows);
    if (const WalkOutcome outcome = warnings.outcome(walked); !outcome.whole()) {
        result.complete = false;
        result.failure = outcome.why();
        result.cancelled = outcome.cancelled;
        return result;
    }
    CsvBuilder header;
    for (const QString& caption : list.leadingCaptions())
        header.addText(caption);
    for (const QString& caption : fieldCaptions())
        header.addText(caption);
    header.endRow();
    result.text.addOwned(header.bytes());
    const std::array<std::string_view, 2> kept = {result.text.keep(std::move(lines[0])),
                                                  result.text.keep(std::move(lines[1]))};
    const bool leading = !list.leadingCaptions().isEmpty();
    for (std::size_t r = 0; r < rows; ++r) {
        if (leading)
            result.text.addOwned(leadingFields(list.leadingTexts(static_cast<int>(r))));
        if (const LineOfRow& line = lineOfRow[r]; line.size > 0) {
            result.text.add(kept[static_cast<std::size_t>(line.half)].substr(line.at, line.size));
        } else {
            result.text.addOwned(rowOnly(list.texts(static_cast<int>(r))));
            ++result.missing;
        }
    }
    return result;
}

PiecedText listedRowsCsv(const ListedRows& list)
{
    // The columns of the fields a guest may see, in the list's order.
    std::vector<std::size_t> columns;
    for (std::size_t column = 0; column < listedFields.size(); ++column)
        if (session::presentationOf(listedFields[column]).guestSees)
            columns.push_back(column);
    const QStringList captions = session::listCaptions();
    CsvBuilder csv;
    for (const QString& caption : list.leadingCaptions())
        csv.addText(caption);
    for (const std::size_t column : columns)
        csv.addText(captions[static_cast<qsizetype>(column)]);
    csv.endRow();
    for (int r = 0; r < list.rowCount(); ++r) {
        for (const QString& text : list.leadingTexts(r))
            csv.addText(text);
        const platform::ReportRow texts = list.texts(r);
        for (const std::size_t column : columns)
            csv.addText(texts[column]);
        csv.endRow();
    }
    return PiecedText(csv.bytes());
}

} // namespace session
