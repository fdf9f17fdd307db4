// The change of an application in place: the check and the rewrite under one exclusive lock, whole-or-nothing
// through the journal.
#include <cstring>
#include <functional>

#include "change_log.h"
#include "journal.h"
#include "locked_open.h"
#include "record_mirror.h"
#include "record_walk.h"

namespace baza {

namespace {

enum class Rewrite { Done, Failed, Pending };

// Overwrites the records of entries with replacement, whole-or-nothing: the records as they are and as they will
// be go into the journal first. A write that fails here puts the old bytes back at once (Failed: the file is as
// it was); what cannot be put back stays in the journal (Pending), and the next operation on the file completes
// the change from it before anyone reads. The journal and its folder entry are synced before the records are
// written, and the records and the folder after the journal's removal before the change counts.
Rewrite rewriteJournaled(File& file, const StoreContext& ctx, std::vector<JournalEntry>& entries,
                         const RequestRecord& replacement, Cause& cause)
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
        cause = file.lastCause();
        return Rewrite::Failed;
    }
    for (JournalEntry& entry : entries)
        entry.after = replacement;
    JournalIdentity identity;
    if (!readIdentity(file, identity)) {
        cause = file.lastCause();
        return Rewrite::Failed;
    }
    if (!writeJournal(ctx.path, identity, entries, ctx.faults, &cause))
        return Rewrite::Failed;
    if (!writeAll(true)) {
        cause = file.lastCause();
        if (!writeAll(false))
            return Rewrite::Pending;
        removeFile(journalPath(ctx.path));
        return Rewrite::Failed;
    }
    removeFile(journalPath(ctx.path));
    syncFolderOf(ctx.path);
    return Rewrite::Done;
}

enum class FromMirror { Gathered, Disagrees, ReadFailed };

// What the walk below gathers, from the store's copy in memory brought up to the file: the records with key read
// from the file (the journal keeps them whole), every other record's summary shown to observe. Disagrees: a record
// read does not hold the key (the copy is forgotten and the file walked); ReadFailed: a read failed, as a walk's would.
template <typename Observe>
FromMirror matchesFromMirror(File& file, RecordMirror& mirror, const ScrambledKey& scrambled,
                             std::vector<JournalEntry>& matches, Observe&& observe)
{
    const std::vector<RecordSummary>& rows = mirror.rows();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (!scrambled.matches(rows[index]))
            continue;
        RequestRecord record;
        const bool read = file.readAt(recordOffset(index), &record, recordSize);
        if (!read || !scrambled.matches(record)) {
            mirror.forget();
            matches.clear();
            return read ? FromMirror::Disagrees : FromMirror::ReadFailed;
        }
        matches.push_back({index, record, {}});
    }
    // Only a copy that agrees with the file is shown to observe.
    for (const RecordSummary& row : rows)
        if (!scrambled.matches(row))
            observe(row);
    return FromMirror::Gathered;
}

// The shared steps of a rewrite in place under the exclusive lock: open, walk (collecting the records with key
// and showing every other record to observe), let decide say whether to go on (Changed) or why not, rewrite
// through the journal, note, checked close. Failed: a step failed (note given).
template <typename Observe, typename Decide>
ChangeOutcome rewriteByKey(const StoreContext& ctx, const RecordKey& key, const RequestRecord& replacement,
                           bool& failed, Observe&& observe, Decide&& decide)
{
    const ScrambledKey scrambled(key);
    File file(ctx.path, ctx.faults);
    const Opened access = openLocked(file, ctx, Access::Write);
    if (noteRefused(ctx, access)) {
        if (file.isOpen())
            file.close();
        return ChangeOutcome::Refused;
    }
    failed = access == Opened::Failed;
    ChangeOutcome outcome = ChangeOutcome::Failed;
    Note warning{Problem::ReadWrite};
    if (!failed) {
        std::vector<JournalEntry> matches;
        bool walkFailed = false;
        bool complete = false;
        FromMirror gathered = FromMirror::Disagrees;
        if (ctx.mirror && ctx.mirror->catchUp(file, ctx.path).usable)
            gathered = matchesFromMirror(file, *ctx.mirror, scrambled, matches, observe);
        complete = gathered == FromMirror::Gathered;
        if (gathered == FromMirror::ReadFailed) {
            walkFailed = true;
        } else if (!complete) {
            matches.clear();
            complete = walkFeeding(file, walkFailed, ctx.mirror, [&](std::uint64_t index, const RequestRecord& record) {
                           if (scrambled.matches(record))
                               matches.push_back({index, record, {}});
                           else
                               observe(record);
                       }) == Walked::Whole;
        }
        if (complete)
            outcome = decide(matches);
        failed = !complete;
        if (outcome == ChangeOutcome::Changed) {
            Cause cause;
            FileState before;
            const bool beforeKnown = file.state(before);
            const Rewrite rewritten = rewriteJournaled(file, ctx, matches, replacement, cause);
            if (rewritten == Rewrite::Done && ctx.locking) {
                std::vector<std::uint64_t> indexes;
                for (const JournalEntry& entry : matches)
                    indexes.push_back(entry.index);
                logSave(ctx.path, file, beforeKnown ? std::optional<FileState>(before) : std::nullopt, indexes);
            }
            if (rewritten != Rewrite::Done) {
                failed = true;
                warning = {rewritten == Rewrite::Pending ? Problem::ChangePending : Problem::ReadWrite, cause};
                if (rewritten == Rewrite::Pending)
                    outcome = ChangeOutcome::Pending;
            }
        }
        // A damaged partial last record is noted, but every whole record was read and each match was rewritten:
        // that save did not fail, and ending the program would not mend the file.
        if (walkFailed && !failed)
            ctx.notices.note({Problem::ReadWrite});
    }
    if (failed)
        ctx.notices.note(warning);
    file.close();
    return failed && outcome != ChangeOutcome::Pending ? ChangeOutcome::Failed : outcome;
}

// Runs a rewrite with its notes given after the file is closed, and then onFailure after a failed step (also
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
            [&](const auto& record) {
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

} // namespace baza
