#include "locked_open.h"

#include <cerrno>

#include "journal.h"

namespace baza {

namespace {

bool journalPending(const std::string& path)
{
    // Anything at the journal's name, a dangling link too; one lstat says it.
    return pathPresent(journalPath(path));
}

// Plays back what a crash left, under the exclusive lock held on file; false when the operation may not go on
// (its note has been given).
bool settleJournal(const StoreContext& ctx, File& file)
{
    const PlaybackResult played = playBackJournal(ctx.path, file, ctx.faults);
    if (played.outcome == Playback::SetAside)
        ctx.notices.note({Problem::JournalSetAside, {}, played.setAsidePath});
    if (played.outcome != Playback::Failed)
        return true;
    if (played.notAJournal)
        ctx.notices.note({Problem::JournalNotUsable, {}, played.journal});
    else
        ctx.notices.note({Problem::UnfinishedChange, played.cause});
    return false;
}

// A reader that meets a change cut short by a crash completes it under the exclusive lock first. One that cannot
// have that lock reads nothing: the records may be half-changed until the change is completed.
Opened settleForReader(const StoreContext& ctx)
{
    File writer(ctx.path, ctx.faults);
    Opened result = Opened::Warned;
    if (!writer.open(File::Mode::ReadWrite)) {
        ctx.notices.note({Problem::UnfinishedChange, writer.lastCause()});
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
        ctx.notices.note({Problem::BeingChanged});
        break;
    case LockResult::Failed:
        result = Opened::Failed;
        break;
    }
    closeQuietly(writer);
    return result;
}

} // namespace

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
        if (!ctx.settlesJournal) {
            ctx.notices.note({Problem::BeingChanged});
            return Opened::Warned;
        }
        file.unlock();
        const Opened settled = settleForReader(ctx);
        if (settled != Opened::Ok)
            return settled;
        locked = file.lock(kind, ctx.lockTimeoutMs, ctx.wait);
        // Another PC's change came between and was cut short too: this is no moment to read.
        if (locked == LockResult::Held && journalPending(ctx.path)) {
            ctx.notices.note({Problem::BeingChanged});
            return Opened::Warned;
        }
    }
    if (locked == LockResult::Busy)
        return Opened::Busy;
    if (locked == LockResult::Cancelled)
        return Opened::Cancelled;
    return locked == LockResult::Held ? Opened::Ok : Opened::Failed;
}

bool noteRefused(const StoreContext& ctx, Opened opened)
{
    if (opened == Opened::Busy)
        ctx.notices.note({Problem::Busy});
    else if (opened == Opened::ReadOnly)
        ctx.notices.note({Problem::ReadOnly});
    else if (opened == Opened::Missing)
        ctx.notices.note({Problem::Missing, {}, ctx.path});
    else
        return opened == Opened::Warned || opened == Opened::Cancelled;
    return true;
}

StoreContext deferringTo(const StoreContext& ctx, StorageNotices& deferred)
{
    return StoreContext{ctx.path,          deferred, ctx.faults, ctx.locking,
                        ctx.lockTimeoutMs, ctx.wait, ctx.mirror, ctx.settlesJournal};
}

bool isWritable(const std::string& path)
{
    File file(path, nullptr);
    const bool writable = file.open(File::Mode::ReadWrite);
    closeQuietly(file);
    return writable;
}

} // namespace baza
