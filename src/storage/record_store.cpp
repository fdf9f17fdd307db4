#include "record_store.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "journal.h"
#include "read_ahead.h"

namespace baza {

namespace {

// Records read per system call: a full file is read in a few hundred calls instead of 65,536.
constexpr std::size_t chunkRecords = 512;

std::uint64_t wholeRecords(std::int64_t size)
{
    return static_cast<std::uint64_t>(size) <= headerSize
               ? 0
               : (static_cast<std::uint64_t>(size) - headerSize) / recordSize;
}

// Files of fewer chunks are walked without a reading thread: starting and ending one takes about 50 µs, as long as
// reading a chunk, so a short walk gains little or nothing from it.
constexpr std::uint64_t chunksReadAhead = 4;

// Walks every whole record in file order, a chunk at a time; a large file's next chunk is read while the records
// of one are handled. A trailing partial record counts as a failed read and is never handed over; a chunk whose
// read fails is skipped, so no record is made of bytes the file did not give. Returns whether every whole record
// was read.
template <typename Handle> bool walkRecords(File& file, bool& failed, Handle&& handle)
{
    const std::int64_t size = file.size();
    if (size < 0) {
        failed = true;
        return false;
    }
    if (static_cast<std::uint64_t>(size) <= headerSize)
        return true;
    const std::uint64_t whole = wholeRecords(size);
    if ((static_cast<std::uint64_t>(size) - headerSize) % recordSize != 0)
        failed = true;
    const std::uint64_t chunks = (whole + chunkRecords - 1) / chunkRecords;
    const auto recordsOf = [&](std::uint64_t chunk) {
        return static_cast<std::size_t>(std::min<std::uint64_t>(chunkRecords, whole - chunk * chunkRecords));
    };
    const auto read = [&](std::uint64_t chunk, RequestRecord* into) {
        return file.readAt(recordOffset(chunk * chunkRecords), into, recordsOf(chunk) * recordSize);
    };
    bool complete = true;
    const auto handOver = [&](std::uint64_t chunk, const RequestRecord* records) {
        if (!records) {
            failed = true;
            complete = false;
            return;
        }
        const std::size_t count = recordsOf(chunk);
        for (std::size_t i = 0; i < count; ++i)
            handle(chunk * chunkRecords + i, records[i]);
    };
    std::optional<ReadAhead> ahead;
    if (chunks >= chunksReadAhead) {
        try {
            ahead.emplace(chunkRecords, chunks, read);
        } catch (const std::system_error&) {
            // No thread to be had: the walk reads its chunks itself.
        }
    }
    if (ahead) {
        // The file is not touched by this thread until the reading thread has ended.
        for (std::uint64_t chunk = 0; chunk < chunks; ++chunk)
            handOver(chunk, ahead->next());
    } else {
        std::vector<RequestRecord> buffer(recordsOf(0));
        for (std::uint64_t chunk = 0; chunk < chunks; ++chunk)
            handOver(chunk, read(chunk, buffer.data()) ? buffer.data() : nullptr);
    }
    return complete;
}

struct ScrambledKey
{
    explicit ScrambledKey(const RecordKey& key)
        : firstName(scrambleText(key.firstName))
        , lastName(scrambleText(key.lastName))
        , birthDate(scrambleText(key.birthDate))
        , school(scrambleText(key.school))
    {
    }

    bool matches(const RequestRecord& record) const
    {
        return storedEquals(record.firstName, firstName) && storedEquals(record.lastName, lastName) &&
               storedEquals(record.birthDate, birthDate) && storedEquals(record.school, school);
    }

    std::string firstName, lastName, birthDate, school;
};

enum class Access { Read, Write };
enum class Opened { Ok, Failed, Busy, ReadOnly };

// A reader that meets a change cut short by a crash: the old records go back under the exclusive lock first.
void recoverForReader(const StoreContext& ctx)
{
    File writer(ctx.path, ctx.faults);
    if (writer.open(File::Mode::ReadWrite) && writer.lock(LockKind::Exclusive, ctx.lockTimeoutMs) == LockResult::Held)
        recoverJournal(ctx.path, writer, ctx.faults);
    closeQuietly(writer);
}

// Opens the database and takes its lock: shared to read, exclusive to write. A journal left by a crash is
// played back before the operation sees any record.
Opened openLocked(File& file, const StoreContext& ctx, Access access)
{
    const bool write = access == Access::Write;
    if (!file.open(write ? File::Mode::ReadWrite : File::Mode::ReadOnly))
        return write && isReadOnlyError(file.lastErrno()) && pathExists(ctx.path) ? Opened::ReadOnly : Opened::Failed;
    if (!ctx.locking)
        return Opened::Ok;
    const LockKind kind = write ? LockKind::Exclusive : LockKind::Shared;
    LockResult locked = file.lock(kind, ctx.lockTimeoutMs);
    if (locked == LockResult::Held && pathExists(journalPath(ctx.path))) {
        if (write) {
            if (!recoverJournal(ctx.path, file, ctx.faults))
                return Opened::Failed;
        } else {
            file.unlock();
            recoverForReader(ctx);
            locked = file.lock(kind, ctx.lockTimeoutMs);
        }
    }
    if (locked == LockResult::Busy)
        return Opened::Busy;
    return locked == LockResult::Held ? Opened::Ok : Opened::Failed;
}

// Shows what a refused open means to the user; true when it was such a refusal.
bool warnRefused(const StoreContext& ctx, Opened opened)
{
    if (opened == Opened::Busy)
        ctx.notices.warning(warningBusy);
    else if (opened == Opened::ReadOnly)
        ctx.notices.warning(warningReadOnly);
    else
        return false;
    return true;
}

struct WalkResult
{
    bool complete = false;
    bool busy = false;
};

// Runs a read-only walk under the shared lock with the shared outer steps: open, walk, warning, checked close.
template <typename Handle> WalkResult walkOperation(const StoreContext& ctx, const char* warningText, Handle&& handle)
{
    File file(ctx.path, ctx.faults);
    const Opened opened = openLocked(file, ctx, Access::Read);
    bool failed = opened == Opened::Failed;
    WalkResult result;
    if (opened == Opened::Ok)
        result.complete = walkRecords(file, failed, handle);
    result.busy = warnRefused(ctx, opened);
    if (failed)
        ctx.notices.warning(warningText);
    file.close();
    return result;
}

// readAll and searchRecords report every error as ok = false instead of raising it.
template <typename Handle> bool handingWalk(const StoreContext& ctx, Handle&& handle)
{
    try {
        return !walkOperation(ctx, warningReadWrite, handle).busy;
    } catch (...) {
        return false;
    }
}

struct SearchMatcher
{
    explicit SearchMatcher(const SearchCriteria& criteria)
        : criteria(criteria)
        , lastName(scrambleText(criteria.lastName))
        , firstName(scrambleText(criteria.firstName))
        , school(scrambleText(criteria.school))
        , birthDate(scrambleText(criteria.birthDate))
        , number(scrambleText(criteria.number))
        , status(scrambleText(criteria.status))
        , anyBirthDate(criteria.birthDate == "1980-01-01")
    {
    }

    bool matches(const RequestRecord& record) const
    {
        return (criteria.lastName.empty() || storedEquals(record.lastName, lastName)) &&
               (criteria.firstName.empty() || storedEquals(record.firstName, firstName)) &&
               (criteria.school.empty() || storedEquals(record.school, school)) &&
               (anyBirthDate || storedEquals(record.birthDate, birthDate)) &&
               (criteria.number.empty() || storedEquals(record.number, number)) &&
               (criteria.status.empty() || storedEquals(record.status, status));
    }

    const SearchCriteria& criteria;
    std::string lastName, firstName, school, birthDate, number, status;
    bool anyBirthDate;
};

struct DuplicateScan
{
    DuplicateScan(const RecordKey& key, std::string_view numberText)
        : key(key)
        , number(scrambleText(numberText))
    {
    }

    void operator()(std::uint64_t index, const RequestRecord& record)
    {
        if (key.matches(record))
            result.personIndex = static_cast<long>(index);
        if (storedEquals(record.number, number))
            result.numberTaken = true;
    }

    ScrambledKey key;
    std::string number;
    DuplicateResult result;
};

enum class AppendResult { Written, Full, Failed };

// Appends at the end of the whole records as the file is now (over a partial record left by a crash), then
// writes the file's own header with the new number. The record is synced before the header is written, and
// the header synced before the append counts, so the header never names a record that is not on disk.
AppendResult appendLocked(File& file, DatabaseHeader& header, const RequestRecord& record, std::string_view numberText)
{
    const std::int64_t size = file.size();
    if (size < 0)
        return AppendResult::Failed;
    const std::uint64_t whole = wholeRecords(size);
    if (whole >= maxRecords)
        return AppendResult::Full;
    DatabaseHeader updated = header;
    if (static_cast<std::uint64_t>(size) >= headerSize && !file.readAt(0, &updated, headerSize))
        return AppendResult::Failed;
    if (!file.writeAt(recordOffset(whole), &record, recordSize) || !file.sync()) {
        // Only this record goes: under the lock nobody else has written since the size was read.
        file.truncate(static_cast<std::uint64_t>(size));
        return AppendResult::Failed;
    }
    storePlain(updated.lastNumber, numberText);
    header = updated;
    const bool headerWritten = file.writeAt(0, &updated, headerSize);
    return file.sync() && headerWritten ? AppendResult::Written : AppendResult::Failed;
}

// Overwrites the records of entries with replacement, whole-or-nothing: the records as they are and as they will
// be go into the journal first. A write that fails here puts the old bytes back at once; what cannot be put back
// stays in the journal, and the next operation completes the change from it. Two syncs: the journal's and the
// records'; the journal's removal needs none, since playing back a completed change rewrites the same bytes.
bool rewriteJournaled(File& file, const StoreContext& ctx, std::vector<JournalEntry>& entries,
                      const RequestRecord& replacement)
{
    if (entries.empty())
        return true;
    auto writeAll = [&](bool forward) {
        bool written = true;
        for (const JournalEntry& entry : entries)
            written =
                written && file.writeAt(recordOffset(entry.index), forward ? &replacement : &entry.before, recordSize);
        return written && file.sync();
    };
    if (!ctx.locking) // the unprotected way, only for the benchmark's measure of what the lock and journal cost
        return writeAll(true);
    for (JournalEntry& entry : entries)
        entry.after = replacement;
    if (!writeJournal(ctx.path, entries, ctx.faults))
        return false;
    if (!writeAll(true)) {
        if (writeAll(false))
            removeFile(journalPath(ctx.path));
        return false;
    }
    removeFile(journalPath(ctx.path));
    return true;
}

} // namespace

DuplicateResult findDuplicate(const StoreContext& ctx, std::string_view firstName, std::string_view lastName,
                              std::string_view birthDate, std::string_view school, std::string_view numberText)
{
    DuplicateScan scan(
        RecordKey{std::string(firstName), std::string(lastName), std::string(birthDate), std::string(school)},
        numberText);
    scan.result.complete = walkOperation(ctx, warningWrite, std::ref(scan)).complete;
    return scan.result;
}

bool appendRecord(const StoreContext& ctx, DatabaseHeader& header, const RequestRecord& record,
                  std::string_view numberText)
{
    File file(ctx.path, ctx.faults);
    const Opened opened = openLocked(file, ctx, Access::Write);
    const AppendResult appended =
        opened == Opened::Ok ? appendLocked(file, header, record, numberText) : AppendResult::Failed;
    if (appended == AppendResult::Full)
        ctx.notices.warning(warningFull);
    else if (!warnRefused(ctx, opened) && appended == AppendResult::Failed)
        ctx.notices.warning(warningReadWrite);
    if (opened == Opened::ReadOnly)
        return false;
    file.close();
    return appended == AppendResult::Written;
}

AddResult addRecord(const StoreContext& ctx, DatabaseHeader& header, const RequestRecord& record,
                    std::string_view numberText)
{
    File file(ctx.path, ctx.faults);
    const Opened opened = openLocked(file, ctx, Access::Write);
    AddResult result;
    if (warnRefused(ctx, opened)) {
        result.outcome = AddOutcome::Refused;
        if (opened == Opened::Busy)
            file.close();
        return result;
    }
    bool walkFailed = opened == Opened::Failed;
    DuplicateScan scan(RecordKey{fieldText(record.firstName), fieldText(record.lastName), fieldText(record.birthDate),
                                 fieldText(record.school)},
                       numberText);
    const bool complete = !walkFailed && walkRecords(file, walkFailed, std::ref(scan));
    if (walkFailed)
        ctx.notices.warning(warningWrite);
    if (!complete)
        result.outcome = AddOutcome::NotChecked;
    else if (scan.result.personIndex != -1)
        result.outcome = AddOutcome::SamePerson;
    else if (scan.result.numberTaken)
        result.outcome = AddOutcome::NumberTaken;
    else {
        // A damaged partial record at the end was warned about; the append writes over it.
        const AppendResult appended = appendLocked(file, header, record, numberText);
        if (appended == AppendResult::Full)
            ctx.notices.warning(warningFull);
        else if (appended == AppendResult::Failed)
            ctx.notices.warning(warningReadWrite);
        result.outcome = appended == AppendResult::Written ? AddOutcome::Added
                         : appended == AppendResult::Full  ? AddOutcome::Refused
                                                           : AddOutcome::Failed;
    }
    if (result.outcome == AddOutcome::Added) {
        result.lastNumber = plainText(header.lastNumber);
    } else if (file.isOpen()) {
        // The clerk sees the numbers that other PCs gave, also when nothing was added here.
        DatabaseHeader current;
        if (file.readAt(0, &current, headerSize))
            result.lastNumber = plainText(current.lastNumber);
    }
    file.close();
    return result;
}

std::optional<RequestRecord> readByKey(const StoreContext& ctx, const RecordKey& key)
{
    const ScrambledKey scrambled(key);
    std::optional<RequestRecord> found;
    walkOperation(ctx, warningWrite, [&](std::uint64_t, const RequestRecord& record) {
        if (scrambled.matches(record))
            found = record;
    });
    return found;
}

bool readAll(const StoreContext& ctx, const RecordHandler& handle)
{
    return handingWalk(ctx, [&](std::uint64_t, const RequestRecord& record) { handle(record); });
}

bool readAllIndexed(const StoreContext& ctx, const IndexedRecordHandler& handle)
{
    return handingWalk(ctx, handle);
}

bool searchRecords(const StoreContext& ctx, const SearchCriteria& criteria, const RecordHandler& handle)
{
    const SearchMatcher matcher(criteria);
    return handingWalk(ctx, [&](std::uint64_t, const RequestRecord& record) {
        if (matcher.matches(record))
            handle(record);
    });
}

bool searchRecordsIndexed(const StoreContext& ctx, const SearchCriteria& criteria, const IndexedRecordHandler& handle)
{
    const SearchMatcher matcher(criteria);
    return handingWalk(ctx, [&](std::uint64_t index, const RequestRecord& record) {
        if (matcher.matches(record))
            handle(index, record);
    });
}

std::optional<RequestRecord> readRecordAt(const StoreContext& ctx, std::uint64_t index)
{
    File file(ctx.path, ctx.faults);
    std::optional<RequestRecord> found;
    if (openLocked(file, ctx, Access::Read) == Opened::Ok) {
        const std::int64_t size = file.size();
        RequestRecord record;
        if (size >= 0 && index < wholeRecords(size) && file.readAt(recordOffset(index), &record, recordSize))
            found = record;
    }
    closeQuietly(file);
    return found;
}

OpenedRecord openRecord(const StoreContext& ctx, const RecordKey& key, std::optional<std::uint64_t> hint)
{
    const ScrambledKey scrambled(key);
    OpenedRecord result;
    File file(ctx.path, ctx.faults);
    const Opened opened = openLocked(file, ctx, Access::Read);
    if (opened == Opened::Busy) {
        warnRefused(ctx, opened);
        file.close();
        result.status = OpenStatus::Busy;
        return result;
    }
    if (opened == Opened::Ok && hint) {
        // The row's own position: one read instead of a walk, as long as the record there still holds the key.
        const std::int64_t size = file.size();
        RequestRecord record;
        if (size >= 0 && *hint < wholeRecords(size) && file.readAt(recordOffset(*hint), &record, recordSize) &&
            scrambled.matches(record)) {
            result = {OpenStatus::Found, record, *hint};
            file.close();
            return result;
        }
    }
    closeQuietly(file);
    const WalkResult walked = walkOperation(ctx, warningWrite, [&](std::uint64_t index, const RequestRecord& record) {
        if (scrambled.matches(record))
            result = {OpenStatus::Found, record, index};
    });
    if (walked.busy)
        result.status = OpenStatus::Busy;
    return result;
}

namespace {

// The shared steps of a rewrite in place under the exclusive lock: open, walk (collecting the records with key
// and showing every other record to observe), let decide say whether to go on (Changed) or why not, rewrite
// through the journal, warn, run onFailure after a failed step, checked close.
template <typename Observe, typename Decide>
ChangeOutcome rewriteByKey(const StoreContext& ctx, const RecordKey& key, const RequestRecord& replacement,
                           const std::function<void()>& onFailure, Observe&& observe, Decide&& decide)
{
    const ScrambledKey scrambled(key);
    File file(ctx.path, ctx.faults);
    const Opened access = openLocked(file, ctx, Access::Write);
    if (warnRefused(ctx, access)) {
        if (access == Opened::Busy)
            file.close();
        return ChangeOutcome::Refused;
    }
    bool failed = access == Opened::Failed;
    ChangeOutcome outcome = ChangeOutcome::Failed;
    if (!failed) {
        std::vector<JournalEntry> matches;
        bool walkFailed = false;
        const bool complete = walkRecords(file, walkFailed, [&](std::uint64_t index, const RequestRecord& record) {
            if (scrambled.matches(record))
                matches.push_back({index, record, {}});
            else
                observe(record);
        });
        if (complete)
            outcome = decide(matches);
        failed = !complete || (outcome == ChangeOutcome::Changed && !rewriteJournaled(file, ctx, matches, replacement));
        // A damaged partial last record is warned about, but every whole record was read and each match was
        // rewritten: that save did not fail, and ending the program would not mend the file.
        if (walkFailed && !failed)
            ctx.notices.warning(warningReadWrite);
    }
    if (failed) {
        ctx.notices.warning(warningReadWrite);
        if (onFailure)
            onFailure();
    }
    file.close();
    return failed ? ChangeOutcome::Failed : outcome;
}

} // namespace

bool updateByKey(const StoreContext& ctx, const RecordKey& key, std::string_view numberText,
                 const RecordValues& newValues, const std::function<void()>& onFailure)
{
    const ChangeOutcome outcome = rewriteByKey(
        ctx, key, buildRecord(newValues, numberText), onFailure, [](const RequestRecord&) {},
        [](const std::vector<JournalEntry>& matches) {
            return matches.empty() ? ChangeOutcome::Vanished : ChangeOutcome::Changed;
        });
    return outcome == ChangeOutcome::Changed;
}

ChangeOutcome changeRecord(const StoreContext& ctx, const RecordKey& key, const RequestRecord& opened,
                           std::string_view numberText, const RecordValues& newValues,
                           const std::function<void()>& onFailure)
{
    const RequestRecord replacement = buildRecord(newValues, numberText);
    const ScrambledKey newKey(RecordKey{fieldText(replacement.firstName), fieldText(replacement.lastName),
                                        fieldText(replacement.birthDate), fieldText(replacement.school)});
    bool keyTaken = false;
    return rewriteByKey(
        ctx, key, replacement, onFailure,
        [&](const RequestRecord& record) { keyTaken = keyTaken || newKey.matches(record); },
        [&](const std::vector<JournalEntry>& matches) {
            if (matches.empty())
                return ChangeOutcome::Vanished;
            if (std::memcmp(&matches.back().before, &opened, recordSize) != 0)
                return ChangeOutcome::ChangedElsewhere;
            return keyTaken ? ChangeOutcome::KeyTaken : ChangeOutcome::Changed;
        });
}

std::optional<std::string> readLastNumber(const StoreContext& ctx)
{
    File file(ctx.path, ctx.faults);
    std::optional<std::string> number;
    DatabaseHeader header;
    if (openLocked(file, ctx, Access::Read) == Opened::Ok && file.readAt(0, &header, headerSize))
        number = plainText(header.lastNumber);
    closeQuietly(file);
    return number;
}

bool isWritable(const std::string& path)
{
    File file(path, nullptr);
    const bool writable = file.open(File::Mode::ReadWrite);
    closeQuietly(file);
    return writable;
}

} // namespace baza
