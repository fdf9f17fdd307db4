#include "register/list_model.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <optional>
#include <unordered_map>
#include <numeric>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/text_codec.h"

namespace {

template <std::size_t N> QString plain(const baza::ShortText<N>& field)
{
    return platform::fromStored(baza::fieldText(field));
}

QString plain(std::string_view stored)
{
    return platform::fromStored(baza::scrambleText(stored));
}

template <std::size_t N> bool sameStored(const baza::ShortText<N>& a, const baza::ShortText<N>& b)
{
    return a.stored() == b.stored();
}

// The fields that a row keeps: those the list shows.
constexpr bool rowKeeps(baza::Field field)
{
    using F = baza::Field;
    return field == F::FirstName || field == F::LastName || field == F::BirthDate || field == F::School ||
           field == F::Number;
}
static_assert(std::all_of(session::listedFields.begin(), session::listedFields.end(), rowKeeps));

} // namespace

ListModel::ListModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_collator(QLocale())
{
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
}

void ListModel::setHeaders(const QStringList& headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ListModel::clear()
{
    beginResetModel();
    // One release per buffer, whatever the number of rows.
    std::vector<Row>().swap(m_rows);
    std::vector<std::uint32_t>().swap(m_order);
    m_shown.clear();
    m_entries.clear();
    m_wholeFile = false;
    m_sortColumn = firstNameColumn;
    m_sortOrder = Qt::AscendingOrder;
    endResetModel();
}

void ListModel::beginAdding(std::size_t expected)
{
    m_rows.reserve(m_rows.size() + expected);
}

void ListModel::append(std::uint64_t position, const baza::RecordSummary& record)
{
    const auto at = position < noPosition ? static_cast<std::uint32_t>(position) : noPosition;
    m_rows.push_back(
        Row{at, nameId(record.firstName), record.lastName, record.birthDate, record.school, record.number});
}

void ListModel::endAdding()
{
    if (m_rows.size() == m_order.size())
        return;
    rankNames();
    beginResetModel();
    orderRows();
    if (m_filtered)
        applyFilter(false);
    endResetModel();
}

void ListModel::addRow(std::uint64_t position, const baza::RequestRecord& record)
{
    append(position, baza::summarize(record));
    rankNames();
    if (m_filtered) {
        // The row shows where the filter lets it: the shown rows are chosen again.
        beginResetModel();
        orderRows();
        applyFilter(false);
        endResetModel();
        return;
    }
    if (!byFirstNames()) {
        // Rare (rows are added one by one to a list just cleared): the whole order is made again.
        emit layoutAboutToBeChanged();
        orderRows();
        emit layoutChanged();
        return;
    }
    const std::uint32_t rank = m_ranks[m_rows.back().name];
    const auto placed = std::count_if(m_order.begin(), m_order.end(),
                                      [&](std::uint32_t row) { return m_ranks[m_rows[row].name] <= rank; });
    const int index = static_cast<int>(placed);
    beginInsertRows({}, index, index);
    m_order.insert(m_order.begin() + index, static_cast<std::uint32_t>(m_rows.size() - 1));
    endInsertRows();
}

void ListModel::setFilter(const QuickFilter& filter, std::function<std::string_view(std::uint32_t)> applicantAt)
{
    const bool narrowing = m_filtered && filter.narrows(m_filter);
    m_applicantAt = std::move(applicantAt);
    m_filter = filter;
    if (filter.empty()) {
        // Every row shown already (the filter let them all through): nothing in the view changes.
        const bool same = !m_filtered || m_shown == m_order;
        if (!same)
            beginResetModel();
        m_filtered = false;
        std::vector<std::uint32_t>().swap(m_shown);
        std::vector<std::uint32_t>().swap(m_entries);
        if (!same)
            endResetModel();
        return;
    }
    // Typed on: only the rows shown so far can pass.
    Chosen chosen = chooseRows(narrowing);
    // The same rows as before (a first letter that every row holds, more letters of a name already alone): the view
    // keeps its rows, its current row and its place, and is not laid out again.
    const bool same = chosen.shown == (m_filtered ? m_shown : m_order);
    if (!same)
        beginResetModel();
    m_filtered = true;
    m_entries.swap(chosen.entries);
    m_shown.swap(chosen.shown);
    if (!same)
        endResetModel();
}

void ListModel::applyFilter(bool narrowing)
{
    Chosen chosen = chooseRows(narrowing);
    m_entries.swap(chosen.entries);
    m_shown.swap(chosen.shown);
}

ListModel::Chosen ListModel::chooseRows(bool narrowing) const
{
    // Each first name folded once; the other fields of a row as the row is looked at.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> names(m_names.size());
    // Each name's room rounded up to whole blocks of the fold, and room to read past the last.
    constexpr std::size_t nameRoom = (FirstName::capacity + 15) / 16 * 16;
    std::string folded(m_names.size() * nameRoom + QuickFilter::readPastText, '\0');
    for (std::size_t id = 0; id < m_names.size(); ++id) {
        const auto at = static_cast<std::uint32_t>(id * nameRoom);
        names[id] = {at, static_cast<std::uint8_t>(m_filter.foldBlocks(m_names[id].stored(), folded.data() + at))};
    }
    // The rows are looked at in the order added, which is the file's (and the applicants') order: a walk through
    // memory, where the list's order would jump from row to row. Narrowing, only the entries shown so far.
    std::vector<std::uint32_t> all;
    if (!narrowing) {
        all.resize(m_rows.size());
        std::iota(all.begin(), all.end(), 0u);
    }
    const std::vector<std::uint32_t>& candidates = narrowing ? m_entries : all;
    std::vector<std::uint8_t> passed(m_rows.size(), 0);
    const bool byFields = m_filter.wordCount() <= QuickFilter::maxWordsByBits;
    // A row's fields are read in blocks up to the end of the rows (the bytes after a text are never counted).
    const char* const rowsEnd = reinterpret_cast<const char*>(m_rows.data() + m_rows.size());
    // Reads only: the rows, the folded names, the filter and the applicants, none of which changes meanwhile.
    const auto scan = [&](std::size_t from, std::size_t to, std::vector<std::uint32_t>& entries) {
        // The fields after the first name folded one after another, each in whole blocks, and room to read past
        // the last.
        std::array<char, 4 * (256 + 16) + QuickFilter::readPastText> text;
        for (std::size_t i = from; i < to; ++i) {
            const std::uint32_t id = candidates[i];
            const Row& row = m_rows[id];
            const auto [nameAt, nameSize] = names[row.name];
            const std::string_view name(folded.data() + nameAt, nameSize);
            const auto applicant = [&] {
                return row.position != noPosition && m_applicantAt ? m_applicantAt(row.position).substr(0, 255)
                                                                   : std::string_view();
            };
            const std::string_view stored[] = {row.lastName.stored(), row.number.stored(), row.school.stored()};
            bool matches = false;
            if (byFields) {
                // The first name (folded already) first; then the other fields folded one after another, each ended
                // by a zero byte that no word holds, and looked through at once.
                std::uint64_t missing = m_filter.allWords();
                matches = m_filter.findWords(name, missing);
                if (!matches) {
                    char* end = text.data();
                    for (const std::string_view field : stored) {
                        end += m_filter.foldBlocks(field, end, rowsEnd);
                        *end++ = '\0';
                    }
                    end += m_filter.foldBlocks(applicant(), end);
                    matches = m_filter.findWords(std::string_view(text.data(), end - text.data()), missing);
                }
            } else {
                // More words than bits: the whole row at once.
                matches = m_filter.matches({m_names[row.name].stored(), stored[0], stored[1], stored[2], applicant()});
            }
            if (matches) {
                passed[id] = 1;
                entries.push_back(id);
            }
        }
    };
    // A long list is looked through in two halves at once, the second on a thread of its own: the first key typed
    // looks at every row.
    Chosen chosen;
    std::size_t half = candidates.size() >= parallelFilterRows ? candidates.size() / 2 : candidates.size();
    std::vector<std::uint32_t> secondEntries;
    std::exception_ptr secondFailed;
    // Joined on leaving also when the first half fails: the second reads what this frame holds.
    std::jthread second;
    if (half < candidates.size()) {
        try {
            second = std::jthread([&] {
                try {
                    scan(half, candidates.size(), secondEntries);
                } catch (...) {
                    secondFailed = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: this one looks through all of it.
            half = candidates.size();
        }
    }
    scan(0, half, chosen.entries);
    if (second.joinable()) {
        second.join();
        if (secondFailed)
            std::rethrow_exception(secondFailed);
        chosen.entries.insert(chosen.entries.end(), secondEntries.begin(), secondEntries.end());
    }
    chosen.shown.reserve(chosen.entries.size());
    for (const std::uint32_t id : narrowing ? m_shown : m_order)
        if (passed[id])
            chosen.shown.push_back(id);
    return chosen;
}

std::vector<int> ListModel::placesOfRows() const
{
    std::vector<int> places(m_rows.size(), -1);
    for (int index = 0; index < rowCount(); ++index)
        places[idAt(index)] = index;
    return places;
}

std::uint32_t ListModel::nameId(const FirstName& firstName)
{
    const std::string_view stored = firstName.stored();
    if (const auto known = m_nameIds.find(stored); known != m_nameIds.end())
        return known->second;
    const auto id = static_cast<std::uint32_t>(m_names.size());
    m_names.push_back(firstName);
    m_nameIds.emplace(stored, id);
    return id;
}

void ListModel::rankNames()
{
    if (m_keys.size() == m_names.size())
        return;
    for (std::size_t id = m_keys.size(); id < m_names.size(); ++id)
        m_keys.push_back(m_collator.sortKey(plain(m_names[id])));
    std::vector<std::uint32_t> byKey(m_names.size());
    std::iota(byKey.begin(), byKey.end(), 0u);
    std::sort(byKey.begin(), byKey.end(),
              [&](std::uint32_t a, std::uint32_t b) { return m_keys[a].compare(m_keys[b]) < 0; });
    m_ranks.assign(m_names.size(), 0);
    std::uint32_t rank = 0;
    for (std::size_t i = 1; i < byKey.size(); ++i) {
        if (m_keys[byKey[i - 1]].compare(m_keys[byKey[i]]) != 0)
            ++rank;
        m_ranks[byKey[i]] = rank;
    }
}

namespace {

// The rows in order stably sorted by their ranks, descending too: a counting sort, linear in the rows and the ranks.
void orderByRanks(std::vector<std::uint32_t>& order, const std::vector<std::uint32_t>& ranks, std::uint32_t rankCount,
                  bool descending)
{
    const auto slot = [&](std::uint32_t row) { return descending ? rankCount - 1 - ranks[row] : ranks[row]; };
    std::vector<std::uint32_t> starts(std::size_t(rankCount) + 1, 0);
    for (const std::uint32_t row : order)
        ++starts[slot(row) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::uint32_t> sorted(order.size());
    for (const std::uint32_t row : order)
        sorted[starts[slot(row)]++] = row;
    order.swap(sorted);
}

} // namespace

void ListModel::orderRows()
{
    // Counting sorts by rank: stable, and linear in the rows, which every click on a caption pays for. "sort 65536"
    // (two clicks) measured 2.06 and 2.39 with std::stable_sort by the column and an ordered map of its texts, then
    // 0.75 to 1.12 with this second counting sort and the texts found by hash.
    std::vector<std::uint32_t> nameRanks(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        nameRanks[i] = m_ranks[m_rows[i].name];
    m_order.resize(m_rows.size());
    std::iota(m_order.begin(), m_order.end(), 0u);
    orderByRanks(m_order, nameRanks, static_cast<std::uint32_t>(m_names.size()), false);
    if (byFirstNames())
        return;
    std::uint32_t rankCount = 0;
    const std::vector<std::uint32_t> ranks = columnRanks(rankCount);
    orderByRanks(m_order, ranks, rankCount, m_sortOrder == Qt::DescendingOrder);
}

std::vector<std::uint32_t> ListModel::columnRanks(std::uint32_t& rankCount) const
{
    std::vector<std::uint32_t> ranks(m_rows.size());
    if (m_sortColumn == firstNameColumn) {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            ranks[i] = m_ranks[m_rows[i].name];
        rankCount = static_cast<std::uint32_t>(m_names.size());
        return ranks;
    }
    // Each distinct stored text once (in one pass over the rows, by hash), then ordered by its plain text: dates by
    // "yyyy-mm-dd", numbers by value (texts that are not numbers after them), names and schools by the Polish
    // collation; texts that order as equal keep the order of their stored bytes.
    const baza::Field sortedField = session::listedField(m_sortColumn);
    std::unordered_map<std::string_view, std::uint32_t> distinct;
    std::vector<std::string_view> texts;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const auto [at, added] =
            distinct.try_emplace(storedAt(m_rows[i], m_sortColumn), static_cast<std::uint32_t>(texts.size()));
        if (added)
            texts.push_back(at->first);
        ranks[i] = at->second;
    }
    std::vector<std::uint32_t> byText(texts.size());
    std::iota(byText.begin(), byText.end(), 0u);
    const auto sortBy = [&](auto&& less) {
        std::sort(byText.begin(), byText.end(), [&](std::uint32_t a, std::uint32_t b) {
            if (less(a, b))
                return true;
            return !less(b, a) && texts[a] < texts[b];
        });
    };
    if (sortedField == baza::Field::LastName || sortedField == baza::Field::School) {
        // "SP 2" before "SP 10".
        QCollator collator = m_collator;
        collator.setNumericMode(sortedField == baza::Field::School);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (std::string_view text : texts)
            keys.push_back(collator.sortKey(platform::fromStored(baza::scrambleText(text))));
        sortBy([&](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) < 0; });
    } else if (sortedField == baza::Field::BirthDate) {
        std::vector<std::string> plainTexts;
        plainTexts.reserve(texts.size());
        for (std::string_view text : texts)
            plainTexts.push_back(baza::scrambleText(text));
        sortBy([&](std::uint32_t a, std::uint32_t b) { return plainTexts[a] < plainTexts[b]; });
    } else {
        std::vector<std::optional<long>> values;
        values.reserve(texts.size());
        for (std::string_view text : texts) {
            const std::string plain = baza::scrambleText(text);
            const bool digits = !plain.empty() && plain.size() < 19 &&
                                std::all_of(plain.begin(), plain.end(), [](char c) { return c >= '0' && c <= '9'; });
            values.push_back(digits ? std::optional<long>(std::stol(plain)) : std::nullopt);
        }
        sortBy([&](std::uint32_t a, std::uint32_t b) {
            if (values[a] && values[b])
                return *values[a] < *values[b];
            return values[a].has_value() && !values[b].has_value();
        });
    }
    std::vector<std::uint32_t> rankOfText(texts.size());
    for (std::size_t rank = 0; rank < byText.size(); ++rank)
        rankOfText[byText[rank]] = static_cast<std::uint32_t>(rank);
    for (std::uint32_t& rank : ranks)
        rank = rankOfText[rank];
    rankCount = static_cast<std::uint32_t>(texts.size());
    return ranks;
}

void ListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount() || (column == m_sortColumn && order == m_sortOrder))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> ids;
    for (const QModelIndex& index : before)
        ids.push_back(idAt(index.row()));
    m_sortColumn = column;
    m_sortOrder = order;
    orderRows();
    if (m_filtered) {
        // The same rows pass: only their order is new.
        std::vector<bool> shown(m_rows.size(), false);
        for (const std::uint32_t id : m_shown)
            shown[id] = true;
        m_shown.clear();
        for (const std::uint32_t id : m_order)
            if (shown[id])
                m_shown.push_back(id);
    }
    const std::vector<int> rowOf = placesOfRows();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(rowOf[ids[static_cast<std::size_t>(i)]], before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

platform::ReportRow ListModel::row(int index) const
{
    const Row& r = rowAt(index);
    platform::ReportRow texts;
    for (int column = 0; column < session::listColumnCount; ++column)
        texts[static_cast<std::size_t>(column)] = plain(storedAt(r, column));
    return texts;
}

std::string_view ListModel::storedAt(const Row& row, int column) const
{
    switch (session::listedField(column)) {
    case baza::Field::FirstName:
        return m_names[row.name].stored();
    case baza::Field::LastName:
        return row.lastName.stored();
    case baza::Field::BirthDate:
        return row.birthDate.stored();
    case baza::Field::School:
        return row.school.stored();
    case baza::Field::Number:
        return row.number.stored();
    default:
        // Not kept (rowKeeps): the list shows no such column.
        return {};
    }
}

baza::RecordKey ListModel::key(int index) const
{
    const Row& r = rowAt(index);
    return {baza::fieldText(m_names[r.name]), baza::fieldText(r.lastName), baza::fieldText(r.birthDate),
            baza::fieldText(r.school)};
}

bool ListModel::holds(const Row& row, const baza::RequestRecord& record) const
{
    return sameStored(m_names[row.name], record.firstName) && sameStored(row.lastName, record.lastName) &&
           sameStored(row.birthDate, record.birthDate) && sameStored(row.school, record.school);
}

baza::RecordSummary ListModel::shown(int index) const
{
    const Row& row = rowAt(index);
    baza::RecordSummary summary;
    baza::setStored(summary.firstName, m_names[row.name].stored());
    baza::setStored(summary.lastName, row.lastName.stored());
    baza::setStored(summary.birthDate, row.birthDate.stored());
    baza::setStored(summary.school, row.school.stored());
    baza::setStored(summary.number, row.number.stored());
    return summary;
}

int ListModel::rowShowing(const baza::RecordSummary& application) const
{
    for (int index = 0; index < rowCount(); ++index) {
        const Row& row = rowAt(index);
        if (sameStored(row.number, application.number) && sameStored(row.lastName, application.lastName) &&
            sameStored(m_names[row.name], application.firstName) && sameStored(row.birthDate, application.birthDate) &&
            sameStored(row.school, application.school))
            return static_cast<int>(index);
    }
    return -1;
}

bool ListModel::holdsKey(int index, const baza::RequestRecord& record) const
{
    return holds(rowAt(index), record);
}

std::vector<int> ListModel::entryRows() const
{
    if (!m_filtered) {
        std::vector<int> rows(m_order.size());
        for (std::size_t index = 0; index < m_order.size(); ++index)
            rows[m_order[index]] = static_cast<int>(index);
        return rows;
    }
    const std::vector<int> places = placesOfRows();
    std::vector<int> rows(m_entries.size());
    for (std::size_t entry = 0; entry < m_entries.size(); ++entry)
        rows[entry] = places[m_entries[entry]];
    return rows;
}

std::optional<std::uint64_t> ListModel::entryPosition(int entry) const
{
    const std::uint32_t position = m_rows[entryId(entry)].position;
    return position == noPosition ? std::nullopt : std::optional<std::uint64_t>(position);
}

bool ListModel::entryShows(int entry, const baza::RequestRecord& record) const
{
    const Row& row = m_rows[entryId(entry)];
    return holds(row, record) && sameStored(row.number, record.number);
}

std::optional<std::uint64_t> ListModel::knownPosition(int index) const
{
    const Row& wanted = rowAt(index);
    if (!m_wholeFile || wanted.position == noPosition)
        return std::nullopt;
    // Of two records under one key the walk finds the later one. Rows with one key have one first name id, which
    // is compared first; the rows may stand anywhere when the list is ordered by another column.
    std::uint32_t last = wanted.position;
    for (const Row& r : m_rows) {
        if (r.name != wanted.name || !sameStored(r.lastName, wanted.lastName) ||
            !sameStored(r.birthDate, wanted.birthDate) || !sameStored(r.school, wanted.school))
            continue;
        if (r.position == noPosition)
            return std::nullopt;
        last = std::max(last, r.position);
    }
    return last;
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_filtered ? m_shown.size() : m_order.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : session::listColumnCount;
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const QString text = plain(storedAt(rowAt(index.row()), index.column()));
    // Shown as the form shows it; row() keeps the stored "yyyy-mm-dd" for the spreadsheet.
    return index.column() == birthDateColumn ? m_dates.storedText(text) : text;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headers.size())
        return m_headers[section];
    // A first click on a column orders it from the lowest.
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole)
        return Qt::AscendingOrder;
    return {};
}
