#include "snapshot.h"

#include <cstdio>

#include "file.h"

namespace baza {

namespace {

void closeQuietly(File& file)
{
    try {
        if (file.isOpen())
            file.close();
    } catch (const IoError&) {
    }
}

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
    File in(source, nullptr);
    const bool opened = in.open(File::Mode::ReadOnly);
    const std::int64_t size = opened ? in.size() : -1;
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size < 0 || !in.readAt(0, bytes.data(), bytes.size())) {
        error = in.lastError();
        closeQuietly(in);
        return CopyResult::Failed;
    }
    closeQuietly(in);
    File out(target, nullptr);
    bool written = out.open(File::Mode::CreateTruncate) && out.writeAt(0, bytes.data(), bytes.size()) && out.sync();
    if (!written)
        error = out.lastError();
    try {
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
