#include "report/list_export.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "platform/text_codec.h"
#include "report/csv_builder.h"
#include "report/record_fields.h"
#include "report/walk_warnings.h"

namespace report {

namespace {

// Where the list's five columns stand among the fourteen fields.
constexpr std::array<std::size_t, 5> listedFields = {0, 1, 3, 4, 9};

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

using ShownKey = std::array<ShownField, 5>;

// FNV-1a over the five texts: cheaper than Qt's string hash, and a table slot is always checked against the texts.
std::size_t hashOf(const std::array<QStringView, 5>& texts)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const QStringView text : texts) {
        for (const QChar c : text)
            hash = (hash ^ c.unicode()) * 0x100000001b3ULL;
        hash = (hash ^ 0xFFFF) * 0x100000001b3ULL;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

std::array<QStringView, 5> viewsOf(const platform::ReportRow& row)
{
    return {row[0], row[1], row[2], row[3], row[4]};
}

std::array<QStringView, 5> viewsOf(const ShownKey& key)
{
    return {key[0].text(), key[1].text(), key[2].text(), key[3].text(), key[4].text()};
}

// Rows whose application's position is not known, waiting for it in an open-addressing table by the hash of
// their five texts. Rows with equal texts sit in the order of the list, so they are taken in that order.
class WaitingRows
{
public:
    // The rows come in the order of the list.
    WaitingRows(const ListedRows& list, const std::vector<int>& rows)
    {
        std::size_t size = 16;
        while (size < 2 * rows.size())
            size *= 2;
        m_slots.assign(size, Slot{});
        m_mask = size - 1;
        for (const int r : rows) {
            m_texts.push_back(list.texts(r));
            const std::size_t hash = hashOf(viewsOf(m_texts.back()));
            std::size_t at = hash & m_mask;
            while (m_slots[at].row != free)
                at = (at + 1) & m_mask;
            m_slots[at] = {hash, r, m_texts.size() - 1};
        }
    }

    bool none() const { return m_texts.empty(); }

    // The first waiting row showing these texts, taken off the table; -1 when none waits.
    int take(std::size_t hash, const std::array<QStringView, 5>& texts)
    {
        for (std::size_t at = hash & m_mask; m_slots[at].row != free; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (slot.row == taken || slot.hash != hash || viewsOf(m_texts[slot.text]) != texts)
                continue;
            const int row = slot.row;
            slot.row = taken;
            return row;
        }
        return -1;
    }

private:
    static constexpr int free = -1;
    // Kept in the table, so the probing for later rows goes on past it.
    static constexpr int taken = -2;

    struct Slot
    {
        std::size_t hash = 0;
        int row = free;
        std::size_t text = 0;
    };

    std::vector<platform::ReportRow> m_texts;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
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

// The records' lines, in file order, in one growing buffer written through a pointer.
class Lines
{
public:
    explicit Lines(std::size_t expected) { grow(expected); }

    char* room(std::size_t bytes)
    {
        if (m_size + bytes > m_capacity)
            grow(m_size + bytes);
        return m_data.get() + m_size;
    }
    void commit(std::size_t bytes) { m_size += bytes; }
    std::size_t size() const { return m_size; }
    std::string_view part(std::size_t start, std::size_t size) const { return {m_data.get() + start, size}; }
    std::unique_ptr<char[]> release() { return std::move(m_data); }

private:
    void grow(std::size_t need)
    {
        const std::size_t capacity = std::max({need, 2 * m_capacity, std::size_t(1) << 20});
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_size > 0)
            std::memcpy(data.get(), m_data.get(), m_size);
        m_data = std::move(data);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// A row without its application: the five texts it shows, in their columns, the rest empty.
std::string rowOnly(const platform::ReportRow& row)
{
    std::string out;
    std::array<QString, fieldCount> texts;
    for (std::size_t i = 0; i < row.size(); ++i)
        texts[listedFields[i]] = row[i];
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out.push_back(';');
        appendCsvField(out, texts[i].toStdString());
    }
    out += "\r\n";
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
    // Room for lines of a little more than what most registers' applications take, so that the buffer rarely grows.
    Lines lines(rows * 192);
    // Where each row's line stands in lines; size 0 while the row has none.
    std::vector<std::pair<std::size_t, std::size_t>> lineOfRow(rows, {0, 0});
    ShownKey shown;
    WalkWarnings warnings(store.notices, WalkWarnings::Mode::Keep);
    const baza::Walked walked =
        baza::readAllIndexed(warnings.watching(store), [&](std::uint64_t position, const baza::RequestRecord& record) {
            const int entry = placed.take(list, position, record);
            int row = entry >= 0 ? entryRows[static_cast<std::size_t>(entry)] : -1;
            if (row < 0 && waiting.none())
                return;
            if (row < 0) {
                std::array<std::string_view, fieldCount> stored;
                std::size_t f = 0;
                forEachStoredField(record, [&](std::string_view field) { stored[f++] = field; });
                // Scrambling twice gives the plain text back.
                for (std::size_t k = 0; k < listedFields.size(); ++k)
                    shown[k].show(baza::scrambleText(stored[listedFields[k]]));
                const std::array<QStringView, 5> texts = viewsOf(shown);
                row = waiting.take(hashOf(texts), texts);
                if (row < 0)
                    return;
            }
            const std::size_t start = lines.size();
            lines.commit(writeRecordCsvLine(lines.room(recordCsvLineRoom), record));
            lineOfRow[static_cast<std::size_t>(row)] = {start, lines.size() - start};
        });

    ListCsv result;
    result.rows = static_cast<int>(rows);
    if (const WalkOutcome outcome = warnings.outcome(walked); !outcome.whole()) {
        result.complete = false;
        result.failure = outcome.why();
        result.cancelled = outcome.cancelled;
        return result;
    }
    CsvBuilder header;
    for (const QString& caption : fieldCaptions())
        header.addText(caption);
    header.endRow();
    result.text.addOwned(header.bytes());
    for (std::size_t r = 0; r < rows; ++r) {
        if (lineOfRow[r].second > 0) {
            result.text.add(lines.part(lineOfRow[r].first, lineOfRow[r].second));
        } else {
            result.text.addOwned(rowOnly(list.texts(static_cast<int>(r))));
            ++result.missing;
        }
    }
    result.text.keep(lines.release());
    return result;
}

PiecedText listedRowsCsv(const ListedRows& list)
{
    CsvBuilder csv;
    for (const char* caption : {"Imię", "Nazwisko", "Data urodzenia", "Szkoła", "Numer"})
        csv.addText(QString::fromUtf8(caption));
    csv.endRow();
    for (int r = 0; r < list.rowCount(); ++r) {
        for (const QString& text : list.texts(r))
            csv.addText(text);
        csv.endRow();
    }
    return PiecedText(csv.bytes());
}

} // namespace report
