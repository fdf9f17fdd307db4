#include "record_store.h"

#include <algorithm>
#include <cerrno>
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
// Warned: refused, and the warning that says why has been given.
// Cancelled: the clerk stopped the wait for another PC; nothing more is said.
// Missing: the database file is not there any more (removed, moved or renamed since the login).
enum class Opened { Ok, Failed, Busy, ReadOnly, Warned, Cancelled, Missing };

bool journalPending(const std::string& path)
{
    const std::string journal = journalPath(path);
    return pathExists(journal) || isSymbolicLink(journal);
}

// Plays back what a crash left, under the exclusive lock held on file; false when the operation may not go on
// (its warning has been given).
bool settleJournal(const StoreContext& ctx, File& file)
{
    const PlaybackResult played = playBackJournal(ctx.path, file, ctx.faults);
    if (played.outcome == Playback::SetAside)
        ctx.notices.warning(setAsideWarning(played.setAsidePath));
    if (played.outcome != Playback::Failed)
        return true;
    ctx.notices.warning(played.notAJournal ? played.cause : std::string(warningUnfinishedChange) + "\n" + played.cause);
    return false;
}

// A reader that meets a change cut short by a crash completes it under the exclusive lock first. One that cannot
// have that lock reads nothing: the records may be half-changed until the change is completed.
Opened settleForReader(const StoreContext& ctx)
{
    File writer(ctx.path, ctx.faults);
    Opened result = Opened::Warned;
    if (!writer.open(File::Mode::ReadWrite)) {
        ctx.notices.warning(std::string(warningUnfinishedChange) + "\n" +
                            plainCause(writer.lastErrno(), writer.lastError()));
        return result;
    }
    switch (writer.lock(LockKind::Exclusive, ctx.lockTimeoutMs, ctx.wait)) {
    case LockResult::Held:
        if (settleJournal(ctx, writer))
            result = Opened::Ok;
        break;
    case LockResult::Cancelled:
        result = Opened::Cancelled;
        break;
    case LockResult::Busy:
        ctx.notices.warning(warningBeingChanged);
        break;
    case LockResult::Failed:
        result = Opened::Failed;
        break;
    }
    closeQuietly(writer);
    return result;
}

// Opens the database and takes its lock: shared to read, exclusive to write. A journal left by a crash is
// played back before the operation sees any record.
Opened openLocked(File& file, const StoreContext& ctx, Access access)
{
    const bool write = access == Access::Write;
    if (!file.open(write ? File::Mode::ReadWrite : File::Mode::ReadOnly)) {
        if (file.lastErrno() == ENOENT)
            return Opened::Missing;
        return write && isReadOnlyError(file.lastErrno()) && pathExists(ctx.path) ? Opened::ReadOnly : Opened::Failed;
    }
    if (!ctx.locking)
        return Opened::Ok;
    const LockKind kind = write ? LockKind::Exclusive : LockKind::Shared;
    LockResult locked = file.lock(kind, ctx.lockTimeoutMs, ctx.wait);
    if (locked == LockResult::Held && journalPending(ctx.path)) {
        if (write)
            return settleJournal(ctx, file) ? Opened::Ok : Opened::Warned;
        file.unlock();
        const Opened settled = settleForReader(ctx);
        if (settled != Opened::Ok)
            return settled;
        locked = file.lock(kind, ctx.lockTimeoutMs, ctx.wait);
        // Another PC's change came between and was cut short too: this is no moment to read.
        if (locked == LockResult::Held && journalPending(ctx.path)) {
            ctx.notices.warning(warningBeingChanged);
            return Opened::Warned;
        }
    }
    if (locked == LockResult::Busy)
        return Opened::Busy;
    if (locked == LockResult::Cancelled)
        return Opened::Cancelled;
    return locked == LockResult::Held ? Opened::Ok : Opened::Failed;
}

// Shows what a refused open means to the user; true when it was such a refusal.
bool warnRefused(const StoreContext& ctx, Opened opened)
{
    if (opened == Opened::Busy)
        ctx.notices.warning(warningBusy);
    else if (opened == Opened::ReadOnly)
        ctx.notices.warning(warningReadOnly);
    else if (opened == Opened::Missing)
        ctx.notices.warning(databaseMissingWarning(ctx.path));
    else
        return opened == Opened::Warned || opened == Opened::Cancelled;
    return true;
}

struct WalkResult
{
    bool complete = false;
    // Busy, or refused with a warning of its own: nothing was read.
    bool refused = false;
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
    result.refused = warnRefused(ctx, opened);
    if (failed)
        ctx.notices.warning(warningText);
    // A file that is gone was said so in one warning; a close raises for the other failed opens.
    if (opened != Opened::Missing)
        file.close();
    return result;
}

StoreContext deferringTo(const StoreContext& ctx, StorageNotices& deferred);

// The same with every warning shown after the file is closed.
template <typename Handle> WalkResult deferredWalk(const StoreContext& ctx, const char* warningText, Handle&& handle)
{
    return warningsAfterClose(ctx.notices, [&](StorageNotices& deferred) {
        return walkOperation(deferringTo(ctx, deferred), warningText, handle);
    });
}

// readAll and searchRecords report every error as ok = false instead of raising it.
template <typename Handle> bool handingWalk(const StoreContext& ctx, Handle&& handle)
{
    try {
        return !deferredWalk(ctx, warningReadWrite, handle).refused;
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

enum class AppendResult { Written, Full, Failed, NumberNotSaved };

// Appends at the end of the whole records as the file is now (over a partial record left by a crash), then
// writes the file's own header with the new number. The record is synced before the header is written, and
// the header synced before the append counts, so the header never names a record that is not on disk. A header
// that fails after the record was synced leaves the application stored: NumberNotSaved says so, with its cause.
AppendResult appendLocked(File& file, DatabaseHeader& header, const RequestRecord& record, std::string_view numberText,
                          std::string& cause)
{
    const std::int64_t size = file.size();
    if (size < 0) {
        cause = plainCause(file.lastErrno(), file.lastError());
        return AppendResult::Failed;
    }
    const std::uint64_t whole = wholeRecords(size);
    if (whole >= maxRecords)
        return AppendResult::Full;
    DatabaseHeader updated = header;
    if (static_cast<std::uint64_t>(size) >= headerSize && !file.readAt(0, &updated, headerSize)) {
        cause = plainCause(file.lastErrno(), file.lastError());
        return AppendResult::Failed;
    }
    if (!file.writeAt(recordOffset(whole), &record, recordSize) || !file.sync()) {
        cause = plainCause(file.lastErrno(), file.lastError());
        // Only this record goes: under the lock nobody else has written since the size was read.
        file.truncate(static_cast<std::uint64_t>(size));
        return AppendResult::Failed;
    }
    storePlain(updated.lastNumber, numberText);
    header = updated;
    if (file.writeAt(0, &updated, headerSize) && file.sync())
        return AppendResult::Written;
    cause = plainCause(file.lastErrno(), file.lastError());
    return AppendResult::NumberNotSaved;
}

enum class Rewrite { Done, Failed, Pending };

// Overwrites the records of entries with replacement, whole-or-nothing: the records as they are and as they will
// be go into the journal first. A write that fails here puts the old bytes back at once (Failed: the file is as
// it was); what cannot be put back stays in the journal (Pending), and the next operation on the file completes
// the change from it before anyone reads. The journal and its folder entry are synced before the records are
// written, and the records and the folder after the journal's removal before the change counts.
Rewrite rewriteJournaled(File& file, const StoreContext& ctx, std::vector<JournalEntry>& entries,
                         const RequestRecord& replacement, std::string& cause)
{
    if (entries.empty())
        return Rewrite::Done;
    auto writeAll = [&](bool forward) {
        bool written = true;
        for (const JournalEntry& entry : entries)
            written =
                written && file.writeAt(recordOffset(entry.index), forward ? &replacement : &entry.before, recordSize);
        return written && file.sync();
    };
    if (!ctx.locking) { // the unprotected way, only for the benchmark's measure of what the lock and journal cost
        if (writeAll(true))
            return Rewrite::Done;
        cause = plainCause(file.lastErrno(), file.lastError());
        return Rewrite::Failed;
    }
    for (JournalEntry& entry : entries)
        entry.after = replacement;
    JournalIdentity identity;
    if (!readIdentity(file, identity)) {
        cause = plainCause(file.lastErrno(), file.lastError());
        return Rewrite::Failed;
    }
    if (!writeJournal(ctx.path, identity, entries, ctx.faults, &cause))
        return Rewrite::Failed;
    if (!writeAll(true)) {
        cause = plainCause(file.lastErrno(), file.lastError());
        if (!writeAll(false))
            return Rewrite::Pending;
        removeFile(journalPath(ctx.path));
        return Rewrite::Failed;
    }
    removeFile(journalPath(ctx.path));
    syncFolderOf(ctx.path);
    return Rewrite::Done;
}

StoreContext deferringTo(const StoreContext& ctx, StorageNotices& deferred)
{
    return StoreContext{ctx.path, deferred, ctx.faults, ctx.locking, ctx.lockTimeoutMs, ctx.wait};
}

AddResult addLocked(const StoreContext& ctx, DatabaseHeader& header, const RequestRecord& record,
                    std::string_view numberText)
{
    File file(ctx.path, ctx.faults);
    const Opened opened = openLocked(file, ctx, Access::Write);
    AddResult result;
    if (warnRefused(ctx, opened)) {
        result.outcome = AddOutcome::Refused;
        if (file.isOpen())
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
        std::string cause;
        switch (appendLocked(file, header, record, numberText, cause)) {
        case AppendResult::Written:
            result.outcome = AddOutcome::Added;
            break;
        case AppendResult::NumberNotSaved:
            result.outcome = AddOutcome::Added;
            result.notice = std::string(noticeNumberNotSaved) + "\n" + cause;
            break;
        case AppendResult::Full:
            ctx.notices.warning(warningFull);
            result.outcome = AddOutcome::Refused;
            break;
        case AppendResult::Failed:
            ctx.notices.warning(std::string(warningReadWrite) + "\n" + cause);
            result.outcome = AddOutcome::Failed;
            break;
        }
    }
    if (result.outcome == AddOutcome::Added) {
        result.lastNumber = plainText(header.lastNumber);
        // The record and the header are synced: a close that fails now takes nothing away from them.
        try {
            file.close();
        } catch (const IoError& error) {
            if (result.notice.empty())
                result.notice = std::string(noticeCloseFailed) + "\n" + error.what();
        }
        return result;
    }
    if (file.isOpen()) {
        // The clerk sees the numbers that other PCs gave, also when nothing was added here.
        DatabaseHeader current;
        if (file.readAt(0, &current, headerSize))
            result.lastNumber = plainText(current.lastNumber);
    }
    file.close();
    return result;
}

} // namespace

DuplicateResult findDuplicate(const StoreContext& ctx, std::string_view firstName, std::string_view lastName,
                              std::string_view birthDate, std::string_view school, std::string_view numberText)
{
    DuplicateScan scan(
        RecordKey{std::string(firstName), std::string(lastName), std::string(birthDate), std::string(school)},
        numberText);
    scan.result.complete = deferredWalk(ctx, warningWrite, std::ref(scan)).complete;
    return scan.result;
}

bool appendRecord(const StoreContext& ctx, DatabaseHeader& header, const RequestRecord& record,
                  std::string_view numberText)
{
    return warningsAfterClose(ctx.notices, [&](StorageNotices& deferred) {
        const StoreContext held = deferringTo(ctx, deferred);
        File file(ctx.path, ctx.faults);
        const Opened opened = openLocked(file, held, Access::Write);
        std::string cause;
        const AppendResult appended =
            opened == Opened::Ok ? appendLocked(file, header, record, numberText, cause) : AppendResult::Failed;
        if (appended == AppendResult::Full)
            deferred.warning(warningFull);
        else if (appended == AppendResult::NumberNotSaved)
            deferred.warning(std::string(noticeNumberNotSaved) + "\n" + cause);
        else if (!warnRefused(held, opened) && appended == AppendResult::Failed)
            deferred.warning(cause.empty() ? std::string(warningReadWrite)
                                           : std::string(warningReadWrite) + "\n" + cause);
        if (opened == Opened::ReadOnly || opened == Opened::Missing)
            return false;
        file.close();
        return appended == AppendResult::Written || appended == AppendResult::NumberNotSaved;
    });
}

AddResult addRecord(const StoreContext& ctx, DatabaseHeader& header, const RequestRecord& record,
                    std::string_view numberText)
{
    return warningsAfterClose(ctx.notices, [&](StorageNotices& deferred) {
        return addLocked(deferringTo(ctx, deferred), header, record, numberText);
    });
}

std::optional<RequestRecord> readByKey(const StoreContext& ctx, const RecordKey& key)
{
    const ScrambledKey scrambled(key);
    std::optional<RequestRecord> found;
    deferredWalk(ctx, warningWrite, [&](std::uint64_t, const RequestRecord& record) {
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
    return warningsAfterClose(ctx.notices, [&](StorageNotices& deferred) {
        File file(ctx.path, ctx.faults);
        std::optional<RequestRecord> found;
        if (openLocked(file, deferringTo(ctx, deferred), Access::Read) == Opened::Ok) {
            const std::int64_t size = file.size();
            RequestRecord record;
            if (size >= 0 && index < wholeRecords(size) && file.readAt(recordOffset(index), &record, recordSize))
                found = record;
        }
        closeQuietly(file);
        return found;
    });
}

namespace {

// The record at hint, read alone while it still holds key; Missing when it does not (the file is walked then).
OpenedRecord openAtHint(const StoreContext& ctx, const ScrambledKey& key, std::uint64_t hint, bool& refused)
{
    OpenedRecord result;
    File file(ctx.path, ctx.faults);
    const Opened opened = openLocked(file, ctx, Access::Read);
    refused = warnRefused(ctx, opened);
    if (opened == Opened::Busy) {
        file.close();
        result.status = OpenStatus::Busy;
        return result;
    }
    if (opened == Opened::Ok) {
        const std::int64_t size = file.size();
        RequestRecord record;
        if (size >= 0 && hint < wholeRecords(size) && file.readAt(recordOffset(hint), &record, recordSize) &&
            key.matches(record)) {
            result = {OpenStatus::Found, record, hint};
            file.close();
            return result;
        }
    }
    closeQuietly(file);
    return result;
}

} // namespace

OpenedRecord openRecord(const StoreContext& ctx, const RecordKey& key, std::optional<std::uint64_t> hint)
{
    const ScrambledKey scrambled(key);
    if (hint) {
        bool refused = false;
        const OpenedRecord atHint = warningsAfterClose(ctx.notices, [&](StorageNotices& deferred) {
            return openAtHint(deferringTo(ctx, deferred), scrambled, *hint, refused);
        });
        if (atHint.status == OpenStatus::Found || refused) {
            OpenedRecord result = atHint;
            if (refused)
                result.status = OpenStatus::Busy;
            return result;
        }
    }
    OpenedRecord result;
    const WalkResult walked = deferredWalk(ctx, warningWrite, [&](std::uint64_t index, const RequestRecord& record) {
        if (scrambled.matches(record))
            result = {OpenStatus::Found, record, index};
    });
    if (walked.refused)
        result.status = OpenStatus::Busy;
    return result;
}

namespace {

// The shared steps of a rewrite in place under the exclusive lock: open, walk (collecting the records with key
// and showing every other record to observe), let decide say whether to go on (Changed) or why not, rewrite
// through the journal, warn, checked close. Failed: a step failed (warning given).
template <typename Observe, typename Decide>
ChangeOutcome rewriteByKey(const StoreContext& ctx, const RecordKey& key, const RequestRecord& replacement,
                           bool& failed, Observe&& observe, Decide&& decide)
{
    const ScrambledKey scrambled(key);
    File file(ctx.path, ctx.faults);
    const Opened access = openLocked(file, ctx, Access::Write);
    if (warnRefused(ctx, access)) {
        if (file.isOpen())
            file.close();
        return ChangeOutcome::Refused;
    }
    failed = access == Opened::Failed;
    ChangeOutcome outcome = ChangeOutcome::Failed;
    std::string warning = warningReadWrite;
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
        failed = !complete;
        if (outcome == ChangeOutcome::Changed) {
            std::string cause;
            const Rewrite rewritten = rewriteJournaled(file, ctx, matches, replacement, cause);
            if (rewritten != Rewrite::Done) {
                failed = true;
                warning += "\n" + cause;
                if (rewritten == Rewrite::Pending) {
                    warning += std::string("\n") + warningChangePending;
                    outcome = ChangeOutcome::Pending;
                }
            }
        }
        // A damaged partial last record is warned about, but every whole record was read and each match was
        // rewritten: that save did not fail, and ending the program would not mend the file.
        if (walkFailed && !failed)
            ctx.notices.warning(warningReadWrite);
    }
    if (failed)
        ctx.notices.warning(warning);
    file.close();
    return failed && outcome != ChangeOutcome::Pending ? ChangeOutcome::Failed : outcome;
}

// Runs a rewrite with its warnings shown after the file is closed, and then onFailure after a failed step (also
// when the close raises after it).
template <typename Rewrite>
ChangeOutcome deferredRewrite(const StoreContext& ctx, const std::function<void()>& onFailure, Rewrite&& rewrite)
{
    bool failed = false;
    try {
        const ChangeOutcome outcome = warningsAfterClose(
            ctx.notices, [&](StorageNotices& deferred) { return rewrite(deferringTo(ctx, deferred), failed); });
        if (failed && onFailure)
            onFailure();
        return outcome;
    } catch (...) {
        if (failed && onFailure)
            onFailure();
        throw;
    }
}

} // namespace

bool updateByKey(const StoreContext& ctx, const RecordKey& key, std::string_view numberText,
                 const RecordValues& newValues, const std::function<void()>& onFailure)
{
    const RequestRecord replacement = buildRecord(newValues, numberText);
    const ChangeOutcome outcome = deferredRewrite(ctx, onFailure, [&](const StoreContext& held, bool& failed) {
        return rewriteByKey(
            held, key, replacement, failed, [](const RequestRecord&) {},
            [](const std::vector<JournalEntry>& matches) {
                return matches.empty() ? ChangeOutcome::Vanished : ChangeOutcome::Changed;
            });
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
    // Numbers are unique: a record under the opened number whose key another PC changed is the same application.
    const std::string openedNumber = fieldText(opened.number);
    const std::string number = scrambleText(openedNumber);
    return deferredRewrite(ctx, onFailure, [&](const StoreContext& held, bool& failed) {
        bool keyTaken = false;
        bool numberStillThere = false;
        return rewriteByKey(
            held, key, replacement, failed,
            [&](const RequestRecord& record) {
                keyTaken = keyTaken || newKey.matches(record);
                numberStillThere = numberStillThere || (!openedNumber.empty() && storedEquals(record.number, number));
            },
            [&](const std::vector<JournalEntry>& matches) {
                if (matches.empty())
                    return numberStillThere ? ChangeOutcome::ChangedElsewhere : ChangeOutcome::Vanished;
                if (std::memcmp(&matches.back().before, &opened, recordSize) != 0)
                    return ChangeOutcome::ChangedElsewhere;
                return keyTaken ? ChangeOutcome::KeyTaken : ChangeOutcome::Changed;
            });
    });
}

std::optional<std::string> readLastNumber(const StoreContext& ctx)
{
    return warningsAfterClose(ctx.notices, [&](StorageNotices& deferred) {
        File file(ctx.path, ctx.faults);
        std::optional<std::string> number;
        DatabaseHeader header;
        if (openLocked(file, deferringTo(ctx, deferred), Access::Read) == Opened::Ok &&
            file.readAt(0, &header, headerSize))
            number = plainText(header.lastNumber);
        closeQuietly(file);
        return number;
    });
}

std::string databaseMissingWarning(const std::string& path)
{
    return "Nie ma pliku bazy " + path +
           " (nie ma takiego pliku lub folderu): został usunięty, przeniesiony albo zmieniono jego nazwę, albo "
           "folder danych jest teraz niedostępny. Nic nie zostało zapisane. Gdy plik bazy wróci na swoje miejsce, "
           "spróbuj ponownie.";
}

bool isWritable(const std::string& path)
{
    File file(path, nullptr);
    const bool writable = file.open(File::Mode::ReadWrite);
    closeQuietly(file);
    return writable;
}

} // namespace baza
