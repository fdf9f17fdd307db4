// The add of an application: the duplicate check and the append under one exclusive lock.
#include <functional>

#include "change_log.h"
#include "locked_open.h"
#include "record_mirror.h"
#include "record_walk.h"

namespace baza {

namespace {

enum class AppendResult { Written, Full, Failed, NumberNotSaved };

// Appends at the end of the whole records as the file is now (over a partial record left by a crash), then
// writes the file's own header with the new number. The record is synced before the header is written, and
// the header synced before the append counts, so the header never names a record that is not on disk. A header
// that fails after the record was synced leaves the application stored: NumberNotSaved says so, with its cause.
AppendResult appendLocked(File& file, DatabaseHeader& header, const RequestRecord& record, std::string_view numberText,
                          Cause& cause)
{
    const std::int64_t size = file.size();
    if (size < 0) {
        cause = file.lastCause();
        return AppendResult::Failed;
    }
    const std::uint64_t whole = wholeRecords(size);
    if (whole >= maxRecords)
        return AppendResult::Full;
    DatabaseHeader updated = header;
    if (static_cast<std::uint64_t>(size) >= headerSize && !file.readAt(0, &updated, headerSize)) {
        cause = file.lastCause();
        return AppendResult::Failed;
    }
    if (!file.writeAt(recordOffset(whole), &record, recordSize) || !file.sync()) {
        cause = file.lastCause();
        // Only this record goes: under the lock nobody else has written since the size was read.
        file.truncate(static_cast<std::uint64_t>(size));
        return AppendResult::Failed;
    }
    storePlain(updated.lastNumber, numberText);
    header = updated;
    if (file.writeAt(0, &updated, headerSize) && file.sync())
        return AppendResult::Written;
    cause = file.lastCause();
    return AppendResult::NumberNotSaved;
}

AddResult addLocked(const StoreContext& ctx, DatabaseHeader& header, const RequestRecord& record,
                    std::string_view numberText)
{
    File file(ctx.path, ctx.faults);
    const Opened opened = openLocked(file, ctx, Access::Write);
    AddResult result;
    if (noteRefused(ctx, opened)) {
        result.outcome = AddOutcome::Refused;
        if (file.isOpen())
            file.close();
        return result;
    }
    bool walkFailed = opened == Opened::Failed;
    const RecordKey key{fieldText(record.firstName), fieldText(record.lastName), fieldText(record.birthDate),
                        fieldText(record.school)};
    DuplicateScan scan(key, numberText);
    bool complete = false;
    const bool fromMirror = !walkFailed && ctx.mirror && ctx.mirror->catchUp(file, ctx.path).usable;
    if (fromMirror) {
        const std::optional<std::uint64_t> person = ctx.mirror->lastWithKey(key);
        scan.result.personIndex = person ? static_cast<long>(*person) : -1;
        scan.result.numberTaken = !ctx.mirror->withNumber(numberText).empty();
        complete = true;
    } else {
        complete = !walkFailed && walkFeeding(file, walkFailed, ctx.mirror, std::ref(scan)) == Walked::Whole;
    }
    if (walkFailed)
        ctx.notices.note({Problem::Write});
    if (!complete)
        result.outcome = AddOutcome::NotChecked;
    else if (scan.result.personIndex != -1)
        result.outcome = AddOutcome::SamePerson;
    else if (scan.result.numberTaken)
        result.outcome = AddOutcome::NumberTaken;
    else {
        // A damaged partial record at the end was noted; the append writes over it.
        Cause cause;
        FileState before;
        const bool beforeKnown = file.state(before);
        const AppendResult appended = appendLocked(file, header, record, numberText, cause);
        if (ctx.locking && (appended == AppendResult::Written || appended == AppendResult::NumberNotSaved))
            logSave(ctx.path, file, beforeKnown ? std::optional<FileState>(before) : std::nullopt, {});
        switch (appended) {
        case AppendResult::Written:
            result.outcome = AddOutcome::Added;
            break;
        case AppendResult::NumberNotSaved:
            result.outcome = AddOutcome::Added;
            result.notice = Note{Problem::NumberNotSaved, cause};
            break;
        case AppendResult::Full:
            ctx.notices.note({Problem::Full});
            result.outcome = AddOutcome::Refused;
            break;
        case AppendResult::Failed:
            ctx.notices.note({Problem::ReadWrite, cause});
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
            if (!result.notice)
                result.notice = Note{Problem::CloseFailed, error.note().cause, ctx.path};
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

AddResult addRecord(const StoreContext& ctx, DatabaseHeader& header, const RequestRecord& record,
                    std::string_view numberText)
{
    return warningsAfterClose(ctx.notices, [&](StorageNotices& deferred) {
        return addLocked(deferringTo(ctx, deferred), header, record, numberText);
    });
}

} // namespace baza
