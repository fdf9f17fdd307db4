#include "school_list.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "short_text.h"

namespace baza {

namespace {

constexpr char endOfFile = 26;

enum class ListLockResult { Held, OpenFailed, Busy, Failed };

// The list's own files (its lock, a new list) are no wider than the list, or than what its folder lets its group.
unsigned listPermissions(const std::string& listPath)
{
    if (pathExists(listPath))
        return permissionsBeside(listPath);
    const auto slash = listPath.find_last_of('/');
    return permissionsForNewIn(slash == std::string::npos ? std::string(".") : listPath.substr(0, slash + 1));
}

// The list's lock file stays in the folder for good: only the lock on it means anything, and the system drops
// that lock when its holder dies, so a crash leaves nothing to clean up.
class ListLock
{
public:
    ListLock(const std::string& listPath, FaultPlan* faults)
        : m_file(schoolLockPath(listPath), faults)
    {
        m_file.setCreatePermissions(listPermissions(listPath));
    }
    // The descriptor closes with m_file, which lets the lock go; nothing is written through it.
    ~ListLock() = default;
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

    ListLockResult acquire(LockKind kind, int timeoutMs)
    {
        if (!m_file.open(File::Mode::OpenOrCreate)) {
            if (kind == LockKind::Exclusive || !isReadOnlyError(m_file.lastErrno()))
                return ListLockResult::OpenFailed;
            // A folder that nobody may write: nobody can change the list either, so reading needs no lock.
            if (!m_file.open(File::Mode::ReadOnly))
                return ListLockResult::Held;
        }
        switch (m_file.lock(kind, timeoutMs)) {
        case LockResult::Held:
            return ListLockResult::Held;
        case LockResult::Busy:
        case LockResult::Cancelled:
            return ListLockResult::Busy;
        case LockResult::Failed:
            break;
        }
        return ListLockResult::Failed;
    }

    const Cause& cause() const { return m_file.lastCause(); }

private:
    File m_file;
};

std::string temporaryPath(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return path + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

// Under the exclusive lock only this process writes a temporary list, so any other one was left by a process
// that died while saving.
void removeStaleTemporaries(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path list(path);
    const std::string prefix = list.filename().string() + ".";
    std::error_code error;
    for (fs::directory_iterator it(list.parent_path().empty() ? fs::path(".") : list.parent_path(), error);
         !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0)
            fs::remove(it->path(), error);
    }
}

// Writes the list to a new file of a unique name and renames it over the old one. The caller holds the lock.
bool writeList(const std::string& path, const std::vector<std::string>& names, StorageNotices& notices,
               FaultPlan* faults)
{
    std::string bytes;
    for (const std::string& name : names) {
        bytes += scrambleText(name);
        bytes += "\r\n";
    }
    removeStaleTemporaries(path);
    const std::string temporary = temporaryPath(path);
    File file(temporary, faults);
    file.setCreatePermissions(listPermissions(path));
    bool failed = !file.open(File::Mode::CreateNew);
    failed = failed || !file.writeAt(0, bytes.data(), bytes.size());
    failed = failed || !file.sync();
    if (failed)
        notices.note({Problem::ReadWrite, file.lastCause()});
    try {
        file.close();
    } catch (const IoError&) {
        std::remove(temporary.c_str());
        throw;
    }
    if (failed) {
        std::remove(temporary.c_str());
        return false;
    }
    FaultPlan none;
    const bool injected = (faults ? faults : &none)->nextStepFails();
    if (injected || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = injected ? EIO : errno;
        std::remove(temporary.c_str());
        notices.note({Problem::ReadWrite, Cause::of(error)});
        return false;
    }
    syncFolderOf(path);
    return true;
}

// Takes the exclusive lock for a save; false after its note when it cannot be had. A lock file that
// cannot be created is a list that cannot be created: the note, then IoError, as for the list itself.
ListLockResult lockForSaving(ListLock& lock, const std::string& path, StorageNotices& notices, int timeoutMs)
{
    const ListLockResult locked = lock.acquire(LockKind::Exclusive, timeoutMs);
    switch (locked) {
    case ListLockResult::Held:
        break;
    case ListLockResult::OpenFailed: {
        notices.note({Problem::ReadWrite, lock.cause()});
        Cause cause = lock.cause();
        cause.closedFile = schoolLockPath(path);
        throw IoError(Note{Problem::FileFailed, cause, schoolLockPath(path), 0});
    }
    case ListLockResult::Busy:
        notices.note({Problem::SchoolsBusy});
        break;
    case ListLockResult::Failed:
        notices.note({Problem::ReadWrite});
        break;
    }
    return locked;
}

enum class ReadResult { Read, Missing, Failed };

// Far more than any office's list (65,536 names of 20 characters take 1.4 MB): a larger file is no school list,
// and reading it whole would only run out of memory.
constexpr std::int64_t maxSchoolListBytes = std::int64_t(16) << 20;

ReadResult readList(const std::string& path, FaultPlan* faults, std::vector<std::string>& names)
{
    File file(path, faults);
    if (!file.open(File::Mode::ReadOnly))
        return pathExists(path) ? ReadResult::Failed : ReadResult::Missing;
    const std::int64_t size = file.size();
    if (size > maxSchoolListBytes) {
        closeQuietly(file);
        return ReadResult::Failed;
    }
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    const bool read = size >= 0 && file.readAt(0, bytes.data(), bytes.size());
    closeQuietly(file);
    if (!read)
        return ReadResult::Failed;
    names = parseSchoolList(bytes);
    return ReadResult::Read;
}

} // namespace

std::string schoolLockPath(const std::string& schoolListPath)
{
    return schoolListPath + ".lck";
}

std::vector<std::string> parseSchoolList(std::string_view bytes)
{
    std::vector<std::string> names;
    std::size_t pos = 0;
    const std::size_t end = bytes.size();
    while (pos < end && bytes[pos] != endOfFile) {
        std::size_t stop = pos;
        while (stop < end && bytes[stop] != '\r' && bytes[stop] != endOfFile)
            ++stop;
        names.push_back(scrambleText(bytes.substr(pos, stop - pos)));
        pos = stop;
        if (pos < end && bytes[pos] == '\r') {
            ++pos;
            if (pos < end && bytes[pos] == '\n')
                ++pos;
        }
    }
    return names;
}

namespace {

SchoolLoad loadLocked(const std::string& path, StorageNotices& notices, FaultPlan* faults, int lockTimeoutMs)
{
    SchoolLoad result;
    ListLock lock(path, faults);
    const ListLockResult locked = lock.acquire(LockKind::Shared, lockTimeoutMs);
    if (locked == ListLockResult::Busy) {
        notices.note({Problem::SchoolsBusy});
        result.ok = false;
        result.busy = true;
        return result;
    }
    if (locked == ListLockResult::Failed) {
        notices.note({Problem::ReadWrite});
        result.ok = false;
        return result;
    }
    // A lock file that cannot be opened fails as the list itself would: the note, then IoError at the close.
    File file(path, faults);
    bool failed = locked == ListLockResult::OpenFailed || !file.open(File::Mode::ReadOnly);
    Note warning{Problem::ReadWrite};
    if (!failed) {
        const std::int64_t size = file.size();
        if (size > maxSchoolListBytes) {
            failed = true;
            warning = {Problem::SchoolListTooLarge, {}, path, static_cast<std::uint64_t>(size)};
        } else {
            std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
            if (size < 0 || !file.readAt(0, bytes.data(), bytes.size()))
                failed = true;
            else
                result.names = parseSchoolList(bytes);
        }
    }
    if (failed) {
        notices.note(warning);
        result.ok = false;
    }
    file.close();
    return result;
}

bool saveLocked(const std::string& path, const std::vector<std::string>& names, StorageNotices& notices,
                FaultPlan* faults, int lockTimeoutMs)
{
    ListLock lock(path, faults);
    return lockForSaving(lock, path, notices, lockTimeoutMs) == ListLockResult::Held &&
           writeList(path, names, notices, faults);
}

SchoolChange changeLocked(const std::string& path, const SchoolEdit& edit, StorageNotices& notices, FaultPlan* faults,
                          int lockTimeoutMs)
{
    SchoolChange result;
    ListLock lock(path, faults);
    const ListLockResult locked = lockForSaving(lock, path, notices, lockTimeoutMs);
    if (locked != ListLockResult::Held) {
        result.outcome = locked == ListLockResult::Busy ? SchoolChangeOutcome::Busy : SchoolChangeOutcome::Failed;
        return result;
    }
    if (readList(path, faults, result.names) == ReadResult::Failed) {
        notices.note({Problem::ReadWrite});
        return result;
    }
    std::vector<std::string> changed = result.names;
    if (!edit(changed)) {
        result.outcome = SchoolChangeOutcome::NotApplied;
        return result;
    }
    if (writeList(path, changed, notices, faults)) {
        result.outcome = SchoolChangeOutcome::Saved;
        result.names = std::move(changed);
    }
    return result;
}

} // namespace

// Each passes its notes on only when the list's files are closed and its lock let go.
SchoolLoad loadSchools(const std::string& path, StorageNotices& notices, FaultPlan* faults, int lockTimeoutMs)
{
    return warningsAfterClose(
        notices, [&](StorageNotices& deferred) { return loadLocked(path, deferred, faults, lockTimeoutMs); });
}

bool saveSchools(const std::string& path, const std::vector<std::string>& names, StorageNotices& notices,
                 FaultPlan* faults, int lockTimeoutMs)
{
    return warningsAfterClose(
        notices, [&](StorageNotices& deferred) { return saveLocked(path, names, deferred, faults, lockTimeoutMs); });
}

SchoolChange changeSchools(const std::string& path, const SchoolEdit& edit, StorageNotices& notices, FaultPlan* faults,
                           int lockTimeoutMs)
{
    return warningsAfterClose(
        notices, [&](StorageNotices& deferred) { return changeLocked(path, edit, deferred, faults, lockTimeoutMs); });
}

} // namespace baza
