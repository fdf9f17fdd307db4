// The applications of the open database kept in memory: what the list shows and what a search and the duplicate
// check compare, with indexes by key, number and surname. Before each operation, under the lock that it takes
// anyway, the copy catches up with the file: it reads the change log's new entries, the records they name and the
// records appended since, or the whole file when the log does not explain the file's state (see change_log.h).
// The file stays the one truth: the copy answers only while it is exactly what a walk of the file would give.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "change_log.h"
#include "field_table.h"
#include "file.h"
#include "record_store.h"
#include "record_walk.h"
#include "records.h"

namespace baza {

// The stored bytes of the fields that the list shows and that a search compares.
struct RecordSummary
{
    ShortText<20> firstName;
    ShortText<20> lastName;
    ShortText<10> birthDate;
    ShortText<20> school;
    ShortText<6> number;
    ShortText<10> status;
};

RecordSummary summarize(const RequestRecord& record);

// A search's criteria scrambled once, compared with the stored bytes of a record or a summary.
struct SearchMatcher
{
    explicit SearchMatcher(const SearchCriteria& criteria);

    template <typename Stored> bool matches(const Stored& record) const
    {
        return (lastName.empty() || record.lastName.stored() == lastName) &&
               (firstName.empty() || record.firstName.stored() == firstName) &&
               (school.empty() || record.school.stored() == school) &&
               (anyBirthDate || record.birthDate.stored() == birthDate) &&
               (number.empty() || record.number.stored() == number) &&
               (status.empty() || record.status.stored() == status);
    }

    std::string lastName, firstName, school, birthDate, number, status;
    bool anyBirthDate;
};

class RecordMirror
{
public:
    struct CaughtUp
    {
        // The copy is what a walk of the file would give now.
        bool usable = false;
        // The copy had to change (or was made) to be so.
        bool changed = false;
    };

    // Brings the copy up to the database at path, which the caller holds open and locked. Not usable when the file
    // has to be read whole (the first time, or after a change that the log does not explain) or it is not whole
    // records: the caller walks the file then, as without a copy, and hands each record to take and the end of the
    // walk to walked, so that the copy is made from that one walk.
    CaughtUp catchUp(File& file, const std::string& path);
    // A record of the walk that catchUp asked for, in file order.
    void take(std::uint64_t index, const RequestRecord& record);
    // The walk ended: whole when every record of the file was handed over; otherwise nothing is kept.
    void walked(bool whole);
    // Nothing is known any more: the next catchUp reads the file whole.
    void forget();
    // A walk made no copy of the file in this state, its log in that one (part of a record at its end, a chunk that
    // could not be read): remembered so that a look which only follows the file reads it whole again only once the
    // file or its log changed.
    void walkFailedAt(const FileState& file, const std::optional<FileState>& log);
    bool walkFailedAtThis(const FileState& file, const std::optional<FileState>& log) const;

    std::size_t size() const { return m_rows.size(); }
    // The copy is what a walk of the file gave when it was last caught up.
    bool valid() const { return m_valid; }
    const std::vector<RecordSummary>& rows() const { return m_rows; }

    // The last record with the key (first name, surname, birth date, school), as stored bytes.
    std::optional<std::uint64_t> lastWithKey(const RecordKey& key);
    // Every record with the key, in file order.
    std::vector<std::uint64_t> allWithKey(const RecordKey& key);
    // Every record with the number, in file order.
    std::vector<std::uint64_t> withNumber(std::string_view numberText);
    // The records that match, in file order.
    void search(const SearchCriteria& criteria, const SummaryHandler& handle);
    // Whether the row at index holds the key.
    bool holdsKey(std::uint64_t index, const RecordKey& key) const;
    // The stored bytes of the applicant of the row at index (empty past the rows), for the list's quick filter.
    std::string_view applicant(std::size_t index) const;
    // Each stored text of the decision or the exam reason (the fields whose values the form offers) with how many
    // applications hold it.
    void countValues(Field field, const std::function<void(std::string_view stored, int times)>& visit) const;

private:
    void startRebuild(const std::string& path, const FileState& now);
    bool refresh(File& file, const FileState& now, const std::vector<std::uint64_t>& changed);
    void indexRow(std::uint32_t index);
    // Keeps the counted fields of the record at index (a new row when index is the number of rows).
    void keepValues(std::size_t index, const RequestRecord& record);
    void unindexRow(std::uint32_t index);
    void ensureIndexes();
    std::vector<std::uint64_t> candidates(const std::unordered_multimap<std::uint64_t, std::uint32_t>& index,
                                          std::uint64_t hash) const;

    bool m_valid = false;
    // Where walkFailedAt was told of; kept when the copy is forgotten.
    std::optional<std::pair<FileState, std::optional<FileState>>> m_failedWalk;
    // A walk of the whole file is to make the copy: the state and log place it will stand for.
    bool m_rebuilding = false;
    FileState m_rebuildState;
    LogPlace m_rebuildLog;
    FileState m_state;
    LogPlace m_log;
    std::vector<RecordSummary> m_rows;
    // The decision and the exam reason of each row, as ids of their distinct stored texts.
    struct ValueColumn
    {
        std::vector<std::uint32_t> ids;
        std::vector<std::string> texts;
        // Looked up by the stored bytes themselves: a copy of them is made only for a text not seen before.
        struct StoredHash
        {
            using is_transparent = void;
            std::size_t operator()(std::string_view stored) const { return std::hash<std::string_view>{}(stored); }
        };
        std::unordered_map<std::string, std::uint32_t, StoredHash, std::equal_to<>> idOf;

        void keep(std::size_t index, std::string_view stored);
    };
    ValueColumn m_decisions;
    ValueColumn m_reasons;
    // The applicant of each row: where its text (a length byte, then the stored bytes) begins in the pool. Only the
    // bytes it holds are kept; a row changed in place gets a new text at the pool's end, and the next copy made
    // from a walk starts a fresh pool.
    std::vector<std::uint32_t> m_applicantAt;
    std::string m_applicants;
    // Made on the first question and kept up with the rows after it: by a hash of the stored bytes, each candidate
    // compared with its row.
    bool m_indexed = false;
    std::unordered_multimap<std::uint64_t, std::uint32_t> m_byKey;
    std::unordered_multimap<std::uint64_t, std::uint32_t> m_byNumber;
    std::unordered_multimap<std::uint64_t, std::uint32_t> m_bySurname;
};

// Walks the file as walkRecords does (walkHalves for a handler of halves), handing every record to mirror too when
// it waits for a walk (see catchUp).
template <typename Handle> Walked walkFeeding(File& file, bool& failed, RecordMirror* mirror, Handle&& handle)
{
    if constexpr (handlesHalves<Handle>) {
        // The copy takes its records one at a time in file order: a walk that feeds it is not halved.
        if (!mirror)
            return walkHalves(file, failed, handle);
        return walkFeeding(file, failed, mirror,
                           [&](std::uint64_t index, const RequestRecord& record) { handle(0, index, record); });
    } else {
        if (!mirror)
            return walkRecords(file, failed, handle);
        const Walked walked = walkRecords(file, failed, [&](std::uint64_t index, const RequestRecord& record) {
            mirror->take(index, record);
            handle(index, record);
        });
        mirror->walked(walked == Walked::Whole && !failed);
        return walked;
    }
}

} // namespace baza
