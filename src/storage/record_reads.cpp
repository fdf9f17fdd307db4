// The operations that only read the database: walks under the shared lock, the record a list row shows, the last
// number.
#include <functional>

#include "locked_open.h"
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

// Runs a read-only walk under the shared lock with the shared outer steps: open, walk, note, checked close. result
// is filled before the close, so that it tells how far the walk got also when the close raises.
template <typename Handle>
void walkOperation(const StoreContext& ctx, Problem failure, Handle&& handle, WalkResult& result)
{
    File file(ctx.path, ctx.faults);
    const Opened opened = openLocked(file, ctx, Access::Read);
    bool failed = opened == Opened::Failed;
    if (opened == Opened::Ok) {
        // Until the walk returns, a raise (of the handler or of a step) leaves it read in part.
        result.walked = Walked::Part;
        const Walked walked = walkRecords(file, failed, handle);
        result.everyWholeRecord = walked == Walked::Whole;
        // A partial last record is a record not read, though every whole one was.
        result.walked = walked == Walked::Whole && failed ? Walked::Part : walked;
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
void deferredWalk(const StoreContext& ctx, Problem failure, Handle&& handle, WalkResult& result)
{
    warningsAfterClose(ctx.notices, [&](StorageNotices& deferred) {
        walkOperation(deferringTo(ctx, deferred), failure, handle, result);
        return true;
    });
}

// The walks that hand records over report every error in how far they got instead of raising it.
template <typename Handle> Walked handingWalk(const StoreContext& ctx, Handle&& handle)
{
    WalkResult result;
    try {
        deferredWalk(ctx, Problem::ReadWrite, handle, result);
    } catch (...) {
        // What was handed over stays handed over, but a walk that ends in an error did not read it all.
        return result.walked == Walked::Whole ? Walked::Part : result.walked;
    }
    return result.walked;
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

} // namespace

DuplicateResult findDuplicate(const StoreContext& ctx, std::string_view firstName, std::string_view lastName,
                              std::string_view birthDate, std::string_view school, std::string_view numberText)
{
    DuplicateScan scan(
        RecordKey{std::string(firstName), std::string(lastName), std::string(birthDate), std::string(school)},
        numberText);
    WalkResult walked;
    deferredWalk(ctx, Problem::Write, std::ref(scan), walked);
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
