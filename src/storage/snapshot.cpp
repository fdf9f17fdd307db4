#include "snapshot.h"

#include <algorithm>
#include <cstdio>

#include "file.h"

namespace baza {

namespace {

} // namespace

CopyResult copyUnderSharedLock(const std::string& source, const std::string& lockPath, const std::string& target,
                               std::string& error, int timeoutMs)
{
    if (!pathExists(source))
        return CopyResult::Missing;
    File lock(lockPath, nullptr);
    if (lock.open(File::Mode::ReadOnly)) {
        const LockResult locked = lock.lock(LockKind::Shared, timeoutMs);
        if (locked == LockResult::Busy)
            return CopyResult::Locked;
        if (locked == LockResult::Failed) {
            error = lock.lastError();
            return CopyResult::Failed;
        }
    }
    // Without a lock file nobody has saved the school list through a lock yet: the copy needs none.
    // Copied in pieces: a backup must not hold a whole year's database in memory.
    File in(source, nullptr);
    File out(target, nullptr);
    const std::int64_t size = in.open(File::Mode::ReadOnly) ? in.size() : -1;
    bool written = size >= 0 && out.open(File::Mode::CreateTruncate);
    if (!written)
        error = size < 0 ? in.lastError() : out.lastError();
    std::string piece(1 << 20, '\0');
    for (std::uint64_t done = 0; written && done < static_cast<std::uint64_t>(size);) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), static_cast<std::uint64_t>(size) - done));
        if (!in.readAt(done, piece.data(), count)) {
            error = in.lastError();
            written = false;
        } else if (!out.writeAt(done, piece.data(), count)) {
            error = out.lastError();
            written = false;
        }
        done += count;
    }
    if (written && !out.sync()) {
        error = out.lastError();
        written = false;
    }
    closeQuietly(in);
    try {
        if (out.isOpen())
            out.close();
    } catch (const IoError& failure) {
        if (written)
            error = failure.what();
        written = false;
    }
    if (!written) {
        std::remove(target.c_str());
        return CopyResult::Failed;
    }
    syncFolderOf(target);
    return CopyResult::Copied;
}

} // namespace baza
