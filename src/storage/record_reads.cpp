// The operations that only read the database: walks under the shared lock, the record a list row shows, the last
// number.
#include <functional>

#include "change_log.h"
#include "locked_open.h"
#include "record_mirror.h"
#include "record_walk.h"

namespace baza {

namespace {

struct WalkResult
{
    Walked walked = Walked::Nothing;
    // Every whole record was read (a partial last record aside).
    bool everyWholeRecord = false;
    // Busy, or refused with a note of its own: nothing was read.
    bool refused = false;
};

// Answers from the store's copy in memory, brought up to the file held open and locked; false when there is no
// copy to ask or it cannot answer for the file now (the caller walks the file).
using FromMirror = std::function<void(RecordMirror&)>;

bool answeredFromMirror(const StoreContext& ctx, File& file, const FromMirror& fromMirror)
{
    if (!ctx.mirror || !fromMirror)
        return false;
    if (!ctx.mirror->catchUp(file, ctx.path).usable)
        return false;
    fromMirror(*ctx.mirror);
    return true;
}

// The copy that a walk of an operation answering from it feeds, when the copy has to be made again.
RecordMirror* fedBy(const StoreContext& ctx, const FromMirror& fromMirror)
{
    return fromMirror ? ctx.mirror : nullptr;
}

// Runs a read-only walk under the shared lock with the shared outer steps: open, walk, note, checked close. result
// is filled before the close, so that it tells how far the walk got also when the close raises. With fromMirror the
// store's copy answers instead of the walk when it can.
template <typename Handle>
void walkOperation(const StoreContext& ctx, Problem failure, Handle&& handle, WalkResult& result,
                   const FromMirror& fromMirror = {})
{
    File file(ctx.path, ctx.faults);
    const Opened opened = openLocked(file, ctx, Access::Read);
    bool failed = opened == Opened::Failed;
    if (opened == Opened::Ok) {
        // Until the walk returns, a raise (of the handler or of a step) leaves it read in part.
        result.walked = Walked::Part;
        if (answeredFromMirror(ctx, file, fromMirror)) {
            result.everyWholeRecord = true;
            result.walked = Walked::Whole;
        } else {
            const Walked walked = walkFeeding(file, failed, fedBy(ctx, fromMirror), handle);
            result.everyWholeRecord = walked == Walked::Whole;
            // A partial last record is a record not read, though every whole one was.
            result.walked = walked == Walked::Whole && failed ? Walked::Part : walked;
        }
    } else if (opened == Opened::Cancelled) {
        result.walked = Walked::Cancelled;
    }
    result.refused = noteRefused(ctx, opened);
    if (failed)
        ctx.notices.note({failure});
    // A file that is gone was said so in one note; a close raises for the other failed opens.
    if (opened != Opened::Missing)
        file.close();
}

// The same with every note given after the file is closed.
template <typename Handle>
void deferredWalk(const StoreContext& ctx, Problem failure, Handle&& handle, WalkResult& result,
                  const FromMirror& fromMirror = {})
{
    warningsAfterClose(ctx.notices, [&](StorageNotices& deferred) {
        walkOperation(deferringTo(ctx, deferred), failure, handle, result, fromMirror);
        return true;
    });
}

// The walks that hand records over report every error in how far they got instead of raising it.
template <typename Handle>
Walked handingWalk(const StoreContext& ctx, Handle&& handle, const FromMirror& fromMirror = {})
{
    WalkResult result;
    try {
        deferredWalk(ctx, Problem::ReadWrite, handle, result, fromMirror);
    } catch (...) {
        // What was handed over stays handed over, but a walk that ends in an error did not read it all.
        return result.walked == Walked::Whole ? Walked::Part : result.walked;
    }
    return result.walked;
}

// The record at hint, read alone while it still holds key; Missing when it does not (the file is walked then).
OpenedRecord openAtHint(const StoreContext& ctx, const ScrambledKey& key, std::uint64_t hint, bool& refused)
{
    OpenedRecord result;
    File file(ctx.path, ctx.faults);
    const Opened opened = openLocked(file, ctx, Access::Read);
    refused = noteRefused(ctx, opened);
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

// The record that the store's copy says a walk would find (the one at hint while it holds key, otherwise the last
// with key), read alone under the shared lock. Nothing when there is no copy or it cannot answer: the caller goes
// the way without one. refused: the open was refused, its note given.
std::optional<OpenedRecord> openFromMirror(const StoreContext& ctx, const RecordKey& key, const ScrambledKey& scrambled,
                                           std::optional<std::uint64_t> hint, bool& refused)
{
    if (!ctx.mirror)
        return std::nullopt;
    File file(ctx.path, ctx.faults);
    const Opened opened = openLocked(file, ctx, Access::Read);
    refused = noteRefused(ctx, opened);
    std::optional<OpenedRecord> result;
    if (refused) {
        result = OpenedRecord{};
        result->status = OpenStatus::Busy;
    } else if (opened == Opened::Ok && ctx.mirror->catchUp(file, ctx.path).usable) {
        RecordMirror& mirror = *ctx.mirror;
        const std::optional<std::uint64_t> at = hint && mirror.holdsKey(*hint, key) ? hint : mirror.lastWithKey(key);
        RequestRecord record;
        if (!at)
            result = OpenedRecord{};
        else if (file.readAt(recordOffset(*at), &record, recordSize) && scrambled.matches(record))
            result = OpenedRecord{OpenStatus::Found, record, *at};
        else
            // The copy and the file disagree: the file answers, and the copy is made again next time.
            mirror.forget();
    }
    if (opened == Opened::Missing)
        return result;
    if (result)
        file.close();
    else
        closeQuietly(file);
    return result;
}

} // namespace

DuplicateResult findDuplicate(const StoreContext& ctx, std::string_view firstName, std::string_view lastName,
                              std::string_view birthDate, std::string_view school, std::string_view numberText)
{
    const RecordKey key{std::string(firstName), std::string(lastName), std::string(birthDate), std::string(school)};
    DuplicateScan scan(key, numberText);
    WalkResult walked;
    deferredWalk(ctx, Problem::Write, std::ref(scan), walked, [&](RecordMirror& mirror) {
        const std::optional<std::uint64_t> person = mirror.lastWithKey(key);
        scan.result.personIndex = person ? static_cast<long>(*person) : -1;
        scan.result.numberTaken = !mirror.withNumber(numberText).empty();
    });
    scan.result.complete = walked.everyWholeRecord;
    return scan.result;
}

Walked readAll(const StoreContext& ctx, const RecordHandler& handle)
{
    return handingWalk(ctx, [&](std::uint64_t, const RequestRecord& record) { handle(record); });
}

Walked readAllIndexed(const StoreContext& ctx, const IndexedRecordHandler& handle)
{
    return handingWalk(ctx, handle);
}

Walked readAllInHalves(const StoreContext& ctx, const HalvesHandler& handle)
{
    return handingWalk(ctx, handle);
}

Walked listSummaries(const StoreContext& ctx, const SummaryHandler& handle)
{
    return handingWalk(
        ctx, [&](std::uint64_t index, const RequestRecord& record) { handle(index, summarize(record)); },
        [&](RecordMirror& mirror) {
            const std::vector<RecordSummary>& rows = mirror.rows();
            for (std::size_t index = 0; index < rows.size(); ++index)
                handle(index, rows[index]);
        });
}

Walked searchSummaries(const StoreContext& ctx, const SearchCriteria& criteria, const SummaryHandler& handle)
{
    const SearchMatcher matcher(criteria);
    return handingWalk(
        ctx,
        [&](std::uint64_t index, const RequestRecord& record) {
            if (matcher.matches(record))
                handle(index, summarize(record));
        },
        [&](RecordMirror& mirror) { mirror.search(criteria, handle); });
}

Walked searchRecordsIndexed(const StoreContext& ctx, const SearchCriteria& criteria, const IndexedRecordHandler& handle)
{
    const SearchMatcher matcher(criteria);
    return handingWalk(ctx, [&](std::uint64_t index, const RequestRecord& record) {
        if (matcher.matches(record))
            handle(index, record);
    });
}

OpenedRecord openRecord(const StoreContext& ctx, const RecordKey& key, std::optional<std::uint64_t> hint)
{
    const ScrambledKey scrambled(key);
    bool refusedOpen = false;
    const std::optional<OpenedRecord> fromMirror = warningsAfterClose(ctx.notices, [&](StorageNotices& deferred) {
        return openFromMirror(deferringTo(ctx, deferred), key, scrambled, hint, refusedOpen);
    });
    if (fromMirror)
        return *fromMirror;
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
    WalkResult walked;
    deferredWalk(
        ctx, Problem::Write,
        [&](std::uint64_t index, const RequestRecord& record) {
            if (scrambled.matches(record))
                result = {OpenStatus::Found, record, index};
        },
        walked);
    if (walked.refused)
        result.status = OpenStatus::Busy;
    return result;
}

Followed followChanges(const StoreContext& ctx)
{
    Followed result;
    if (!ctx.mirror)
        return result;
    warningsAfterClose(ctx.notices, [&](StorageNotices& deferred) {
        File file(ctx.path, ctx.faults);
        if (openLocked(file, deferringTo(ctx, deferred), Access::Read) == Opened::Ok) {
            result.looked = true;
            const RecordMirror::CaughtUp caught = ctx.mirror->catchUp(file, ctx.path);
            result.changed = caught.usable && caught.changed;
            if (!caught.usable) {
                // The log does not explain the file's state (a program that writes no log, a copy put back): the
                // copy is made again from the whole file, and only a file read whole counts as changed. A file of
                // which no copy could be made (part of a record at its end after a save was cut short, a chunk that
                // cannot be read) is read whole again only once it or its log changed, not at every look.
                FileState now;
                std::optional<FileState> log;
                if (FileState logState; stateOfFile(changeLogPath(ctx.path), logState))
                    log = logState;
                const bool known = file.state(now);
                if (!known || !ctx.mirror->walkFailedAtThis(now, log)) {
                    bool failed = false;
                    walkFeeding(file, failed, ctx.mirror, [](std::uint64_t, const RequestRecord&) {});
                    result.changed = ctx.mirror->valid();
                    if (!ctx.mirror->valid() && known)
                        ctx.mirror->walkFailedAt(now, log);
                }
            }
            DatabaseHeader header;
            if (file.readAt(0, &header, headerSize))
                result.lastNumber = plainText(header.lastNumber);
        }
        closeQuietly(file);
        return true;
    });
    return result;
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

} // namespace baza
