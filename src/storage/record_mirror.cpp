/*
 * Keeps a copy of the file's records in memory, so that lookups and searches need not read the
 * file. catchUp() follows the change log from where the copy last stood and has refresh() read
 * what changed; when the log cannot explain the file as it is now, the copy is emptied and a
 * rebuild begins. The caller's walk then feeds take() record by record and ends with walked(),
 * which makes the copy usable or drops it. Texts stay in their stored, scrambled form, so a lookup
 * scrambles what it looks for. The hash indexes are built at the first lookup that needs them.
 */
#include "record_mirror.h"

#include <algorithm>

#include "change_log.h"
#include "record_store.h"
#include "record_walk.h"

namespace baza {

namespace {

// The seed carries the hash of the fields before this one. Equal hashes prove nothing: whoever
// looks up by hash compares the texts afterwards.
std::uint64_t hashOf(std::string_view bytes, std::uint64_t seed = 0)
{
    return std::hash<std::string_view>{}(bytes) ^ (seed + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

std::uint64_t keyHash(std::string_view firstName, std::string_view lastName, std::string_view birthDate,
                      std::string_view school)
{
    return hashOf(school, hashOf(birthDate, hashOf(lastName, hashOf(firstName))));
}

// Must chain the fields in the same order as the overload for a ScrambledKey, or a lookup by key
// would miss its rows.
std::uint64_t keyHash(const RecordSummary& row)
{
    return keyHash(row.firstName.stored(), row.lastName.stored(), row.birthDate.stored(), row.school.stored());
}

template <std::size_t N> void copyStored(ShortText<N>& to, const ShortText<N>& from)
{
    setStored(to, from.stored());
}

// The hash of a key as the walks compare it (scrambled whole: a text longer than its field matches no record).
std::uint64_t keyHash(const ScrambledKey& key)
{
    return keyHash(key.firstName, key.lastName, key.birthDate, key.school);
}

} // namespace

// The decision, the exam reason and the applicant are not part of the summary; keepValues() stores
// them beside the rows.
RecordSummary summarize(const RequestRecord& record)
{
    RecordSummary summary;
    copyStored(summary.firstName, record.firstName);
    copyStored(summary.lastName, record.lastName);
    copyStored(summary.birthDate, record.birthDate);
    copyStored(summary.school, record.school);
    copyStored(summary.number, record.number);
    copyStored(summary.status, record.status);
    return summary;
}

SearchMatcher::SearchMatcher(const SearchCriteria& criteria)
    : lastName(scrambleText(criteria.lastName))
    , firstName(scrambleText(criteria.firstName))
    , school(scrambleText(criteria.school))
    , birthDate(scrambleText(criteria.birthDate))
    , number(scrambleText(criteria.number))
    , status(scrambleText(criteria.status))
    , anyBirthDate(criteria.birthDate == "1980-01-01")
{
}

// Must run under the file's lock, since the state read here is taken to hold until the rows are
// brought up to it. A rebuild whose walk never reached walked() is given up first.
RecordMirror::CaughtUp RecordMirror::catchUp(File& file, const std::string& path)
{
    m_rebuilding = false;
    FileState now;
    if (!file.state(now)) {
        forget();
        return {false, true};
    }
    if (m_valid) {
        const LogRead log = readLogFrom(path, m_log);
        if (log.followed) {
            bool reset = false;
            FileState expected = m_state;
            std::vector<std::uint64_t> changed;
            // Each save begins where the one before it left the file.
            for (const LogEntry& entry : log.entries) {
                // With the copy at state A, the entries Before A, Changed 5, State B, Before B,
                // State C lead to C with row 5 to read again. A Before that differs from the state
                // reached so far means a save the log does not tell of, and the copy cannot be
                // trusted.
                if (entry.kind == LogKind::Reset || (entry.kind == LogKind::Before && entry.state != expected))
                    reset = true;
                else if (entry.kind == LogKind::Changed)
                    changed.push_back(entry.index);
                else if (entry.kind == LogKind::State)
                    expected = entry.state;
            }
            // The chain must also end at the file as it is now; a write after the last logged save
            // shows here.
            if (!reset && expected == now) {
                m_log = log.place;
                if (log.entries.empty() && now == m_state)
                    return {true, false};
                // A refresh that fails may have replaced some rows already; the rebuild below
                // throws them all away.
                if (refresh(file, now, changed)) {
                    m_state = now;
                    return {true, true};
                }
            }
        }
    }
    startRebuild(path, now);
    return {false, true};
}

// Swapping with empty temporaries gives the memory back, which clear() alone need not do. The
// failed walk is kept, so that it is still known once the rows are gone.
void RecordMirror::forget()
{
    m_valid = false;
    m_decisions = {};
    m_reasons = {};
    std::vector<std::uint32_t>().swap(m_applicantAt);
    std::string().swap(m_applicants);
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_indexed = false;
    m_byKey.clear();
    m_byNumber.clear();
    m_bySurname.clear();
}

void RecordMirror::startRebuild(const std::string& path, const FileState& now)
{
    forget();
    // With part of a record at the end no rebuild starts: take() then ignores the walk's records
    // and walked() leaves the copy empty.
    if (now.size > headerSize && (now.size - headerSize) % recordSize != 0)
        return;
    // Under the lock nothing writes the log: where it ends now is where the new copy's knowledge ends.
    m_rebuildLog = logEnd(path);
    m_rebuildState = now;
    m_rows.reserve(wholeRecords(static_cast<std::int64_t>(now.size)));
    m_applicantAt.reserve(m_rows.capacity());
    // Most applicants are a name and an address: room for that, so that the pool is seldom copied as it grows.
    m_applicants.reserve(m_rows.capacity() * 32);
    m_rebuilding = true;
}

// Records must come in file order from 0 without a gap, as a row's position is its record number.
// At the first one out of order the rebuild stops, and walked() drops what was gathered.
void RecordMirror::take(std::uint64_t index, const RequestRecord& record)
{
    if (!m_rebuilding)
        return;
    if (index != m_rows.size()) {
        m_rebuilding = false;
        return;
    }
    keepValues(m_rows.size(), record);
    m_rows.push_back(summarize(record));
}

// Holds each distinct text once and a small id per row: the rows X, Y, X give the texts X, Y and
// the ids 0, 1, 0. An index equal to the row count appends, a smaller one replaces. A replaced
// text stays in the list even when no row uses it any more.
void RecordMirror::ValueColumn::keep(std::size_t index, std::string_view stored)
{
    auto at = idOf.find(stored);
    if (at == idOf.end()) {
        at = idOf.emplace(std::string(stored), static_cast<std::uint32_t>(texts.size())).first;
        texts.emplace_back(stored);
    }
    if (index == ids.size())
        ids.push_back(at->second);
    else
        ids[index] = at->second;
}

void RecordMirror::keepValues(std::size_t index, const RequestRecord& record)
{
    m_decisions.keep(index, record.decision.stored());
    m_reasons.keep(index, record.examReason.stored());
    const std::string_view applicant = record.applicant.stored();
    const auto at = static_cast<std::uint32_t>(m_applicants.size());
    // The pool holds a length byte and then the text: a first text of 5 bytes takes places 0 to 5,
    // and the next entry starts at 6. A changed row gets a new entry at the end; its old one stays
    // unused until forget().
    m_applicants.push_back(static_cast<char>(applicant.size()));
    m_applicants.append(applicant);
    if (index == m_applicantAt.size())
        m_applicantAt.push_back(at);
    else
        m_applicantAt[index] = at;
}

// The view points into the pool, so it holds only until the copy next changes. An index past the
// rows gives an empty text.
std::string_view RecordMirror::applicant(std::size_t index) const
{
    if (index >= m_applicantAt.size())
        return {};
    const std::uint32_t at = m_applicantAt[index];
    // The length goes through an unsigned byte, as a plain char may be signed and would turn 200
    // into a negative number.
    return std::string_view(m_applicants).substr(at + 1, static_cast<std::uint8_t>(m_applicants[at]));
}

void RecordMirror::countValues(Field field, const std::function<void(std::string_view, int)>& visit) const
{
    const ValueColumn& column = field == Field::Decision ? m_decisions : m_reasons;
    if (field != Field::Decision && field != Field::ExamReason)
        return;
    std::vector<int> counts(column.texts.size(), 0);
    for (const std::uint32_t id : column.ids)
        ++counts[id];
    // Texts come in the order they were first met, in stored form. Those left over from replaced
    // rows count 0 and are passed over.
    for (std::size_t id = 0; id < counts.size(); ++id)
        if (counts[id] > 0)
            visit(column.texts[id], counts[id]);
}

void RecordMirror::walkFailedAt(const FileState& file, const std::optional<FileState>& log)
{
    m_failedWalk.emplace(file, log);
}

// True only while both the file and the log stand as they did at the failed walk; a change to
// either makes a new walk worth trying. A walk that completes the copy clears the memory of the
// failure.
bool RecordMirror::walkFailedAtThis(const FileState& file, const std::optional<FileState>& log) const
{
    return m_failedWalk && m_failedWalk->first == file && m_failedWalk->second == log;
}

void RecordMirror::walked(bool whole)
{
    // A copy with fewer rows than the file had records would make lookups miss some, so the count
    // is checked too.
    const bool made =
        m_rebuilding && whole && m_rows.size() == wholeRecords(static_cast<std::int64_t>(m_rebuildState.size));
    m_rebuilding = false;
    if (!made) {
        forget();
        return;
    }
    m_failedWalk.reset();
    m_valid = true;
    // State and log place were both noted when the rebuild began and belong together: the next
    // catchUp() follows the log from there.
    m_state = m_rebuildState;
    m_log = m_rebuildLog;
}

// With 10 rows known, 12 records in the file and the changes 3 and 11, row 3 is read again, 11 is
// skipped as not yet known, and rows 10 and 11 come with the one read of the appended records. A
// file with fewer records than rows cannot be followed. On false the rows may be half updated, and
// the caller must rebuild.
bool RecordMirror::refresh(File& file, const FileState& now, const std::vector<std::uint64_t>& changed)
{
    if (now.size < headerSize || (now.size - headerSize) % recordSize != 0)
        return false;
    const std::uint64_t count = wholeRecords(static_cast<std::int64_t>(now.size));
    const std::uint64_t known = m_rows.size();
    if (count < known)
        return false;
    RequestRecord record;
    for (const std::uint64_t index : changed) {
        if (index >= known)
            continue;
        if (!file.readAt(recordOffset(index), &record, recordSize))
            return false;
        const auto at = static_cast<std::uint32_t>(index);
        // The old row must leave the indexes before it is overwritten, since its hashes are worked
        // out from its texts.
        if (m_indexed)
            unindexRow(at);
        keepValues(at, record);
        m_rows[at] = summarize(record);
        if (m_indexed)
            indexRow(at);
    }
    if (count > known) {
        std::vector<RequestRecord> appended(count - known);
        if (!file.readAt(recordOffset(known), appended.data(), appended.size() * recordSize))
            return false;
        for (const RequestRecord& added : appended) {
            keepValues(m_rows.size(), added);
            m_rows.push_back(summarize(added));
            if (m_indexed)
                indexRow(static_cast<std::uint32_t>(m_rows.size() - 1));
        }
    }
    return true;
}

void RecordMirror::indexRow(std::uint32_t index)
{
    const RecordSummary& row = m_rows[index];
    m_byKey.emplace(keyHash(row), index);
    m_byNumber.emplace(hashOf(row.number.stored()), index);
    m_bySurname.emplace(hashOf(row.lastName.stored()), index);
}

// Several rows can share a hash, so the entry to erase is the one that also holds this index.
void RecordMirror::unindexRow(std::uint32_t index)
{
    const RecordSummary& row = m_rows[index];
    const auto erase = [index](std::unordered_multimap<std::uint64_t, std::uint32_t>& map, std::uint64_t hash) {
        auto [from, to] = map.equal_range(hash);
        for (auto it = from; it != to; ++it) {
            if (it->second == index) {
                map.erase(it);
                return;
            }
        }
    };
    erase(m_byKey, keyHash(row));
    erase(m_byNumber, hashOf(row.number.stored()));
    erase(m_bySurname, hashOf(row.lastName.stored()));
}

// Once built, the indexes are kept up by refresh(); forget() empties them, and a rebuild leaves
// them to the next lookup.
void RecordMirror::ensureIndexes()
{
    if (m_indexed)
        return;
    m_byKey.reserve(m_rows.size());
    m_byNumber.reserve(m_rows.size());
    m_bySurname.reserve(m_rows.size());
    for (std::size_t index = 0; index < m_rows.size(); ++index)
        indexRow(static_cast<std::uint32_t>(index));
    m_indexed = true;
}

std::vector<std::uint64_t> RecordMirror::candidates(const std::unordered_multimap<std::uint64_t, std::uint32_t>& index,
                                                    std::uint64_t hash) const
{
    std::vector<std::uint64_t> found;
    auto [from, to] = index.equal_range(hash);
    for (auto it = from; it != to; ++it)
        found.push_back(it->second);
    // The map gives equal hashes in no useful order; sorted, they are in file order, on which
    // lastWithKey() relies.
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::uint64_t> RecordMirror::allWithKey(const RecordKey& key)
{
    ensureIndexes();
    const ScrambledKey scrambled(key);
    std::vector<std::uint64_t> found = candidates(m_byKey, keyHash(scrambled));
    // Rows that merely share the hash go out here.
    std::erase_if(found, [&](std::uint64_t index) { return !scrambled.matches(m_rows[index]); });
    return found;
}

std::optional<std::uint64_t> RecordMirror::lastWithKey(const RecordKey& key)
{
    const std::vector<std::uint64_t> found = allWithKey(key);
    return found.empty() ? std::nullopt : std::optional<std::uint64_t>(found.back());
}

// Looks at the one row directly and so needs no indexes; an index past the rows gives false.
bool RecordMirror::holdsKey(std::uint64_t index, const RecordKey& key) const
{
    return index < m_rows.size() && ScrambledKey(key).matches(m_rows[index]);
}

std::vector<std::uint64_t> RecordMirror::withNumber(std::string_view numberText)
{
    ensureIndexes();
    const std::string number = scrambleText(numberText);
    std::vector<std::uint64_t> found = candidates(m_byNumber, hashOf(number));
    std::erase_if(found, [&](std::uint64_t index) { return m_rows[index].number.stored() != number; });
    return found;
}

void RecordMirror::search(const SearchCriteria& criteria, const SummaryHandler& handle)
{
    const SearchMatcher matcher(criteria);
    const auto handOver = [&](const std::vector<std::uint64_t>& found) {
        for (const std::uint64_t index : found)
            if (matcher.matches(m_rows[index]))
                handle(index, m_rows[index]);
    };
    // A number is looked up before a surname when both are given. The index only narrows the rows:
    // each candidate still goes through the matcher, for the other criteria and for chance equal
    // hashes. With neither given, all rows are scanned; both ways hand over in file order.
    if (!matcher.number.empty() || !matcher.lastName.empty()) {
        ensureIndexes();
        handOver(matcher.number.empty() ? candidates(m_bySurname, hashOf(matcher.lastName))
                                        : candidates(m_byNumber, hashOf(matcher.number)));
        return;
    }
    for (std::size_t index = 0; index < m_rows.size(); ++index)
        if (matcher.matches(m_rows[index]))
            handle(index, m_rows[index]);
}

} // namespace baza
