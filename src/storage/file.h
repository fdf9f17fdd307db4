// The file steps of storage over POSIX descriptors, each one countable so tests can make the Nth fail.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "notices.h"

namespace baza {

// Raised by a checked file step: closing a file that is not open, a failed close, a short header. It carries what
// went wrong as a note; what() is a plain English line for logs, the windows word the note for the clerk.
class IoError : public std::runtime_error
{
public:
    explicit IoError(Note note);
    const Note& note() const { return m_note; }

private:
    Note m_note;
};

// Test seam: counts the file steps and fails the one numbered failAt (1-based); 0 never fails.
struct FaultPlan
{
    int failAt = 0;
    int steps = 0;
    // Runs before every step with its number; crash tests end the process here to stop an operation half-way.
    void (*beforeStep)(int step) = nullptr;

    // With failUntil past failAt, every step from failAt to failUntil fails: a disk that stays broken.
    int failUntil = 0;

    bool nextStepFails()
    {
        ++steps;
        if (beforeStep)
            beforeStep(steps);
        return failAt > 0 && steps >= failAt && steps <= std::max(failAt, failUntil);
    }
};

// Test seam: told of every step that changes what is on disk through this layer (File, removeFile, syncFolderOf)
// and of the journal's renaming, in the order the program takes them, so that a test can rebuild what a power cut
// at any moment could leave behind. Nobody watches outside the tests.
class DiskObserver
{
public:
    virtual ~DiskObserver() = default;
    virtual void created(const std::string& path) = 0;
    virtual void written(const std::string& path, std::uint64_t offset, const void* bytes, std::size_t count) = 0;
    virtual void resized(const std::string& path, std::uint64_t size) = 0;
    virtual void synced(const std::string& path) = 0;
    virtual void removed(const std::string& path) = 0;
    virtual void renamed(const std::string& from, const std::string& to) = 0;
    // folder: the folder's path with its trailing "/".
    virtual void folderSynced(const std::string& folder) = 0;
};

// Sets (or, with nullptr, ends) the watch over every file step of the process.
void watchDisk(DiskObserver* observer);
DiskObserver* diskObserver();

enum class LockKind { Shared, Exclusive };
// Cancelled: the one waiting gave up (see LockWait).
enum class LockResult { Held, Busy, Failed, Cancelled };

// A wait for a lock that another PC holds, for as long as whoever waits wants: asked between the tries, instead
// of the wait's time limit. The windows show a window with "Anuluj" here once the wait gets long.
class LockWait
{
public:
    virtual ~LockWait() = default;
    // path: the file waited for; waited: since the first try. False ends the wait (Cancelled).
    virtual bool keepWaiting(const std::string& path, std::chrono::milliseconds waited) = 0;
    // The wait is over, however it ended (called only after keepWaiting was).
    virtual void waitEnded() = 0;
};

// What the system says of an open file, enough to tell that it was written, replaced or cut since it was last
// seen: its size, its times of last change (in nanoseconds) and which file it is.
struct FileState
{
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;

    bool operator==(const FileState&) const = default;
};

// Every byte that this process read through File since it started: what reading the register costs, as a network
// share would carry it.
std::uint64_t bytesRead();

class File
{
public:
    enum class Mode { ReadWrite, ReadOnly, CreateNew, OpenOrCreate };

    File(std::string path, FaultPlan* faults);
    // The permissions, exactly, of a file that open creates (default: its owner's only). Files beside a database
    // take the database's (permissionsBeside), so an office's group set-up on a share keeps working.
    void setCreatePermissions(unsigned permissions) { m_createPermissions = permissions; }
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // The modes that create never follow a symbolic link: a link where the program's own file belongs fails the
    // open (lastErrno ELOOP), so nobody who can write the folder can make the program write somewhere else.
    bool open(Mode mode);
    bool isOpen() const { return m_fd >= 0; }
    // Size in bytes, or -1 when the step failed.
    std::int64_t size();
    // The file's state now; false when it cannot be had. Not a step that a FaultPlan counts.
    bool state(FileState& state);
    // Reads exactly count bytes at offset; a short read is a failure.
    bool readAt(std::uint64_t offset, void* buffer, std::size_t count);
    bool writeAt(std::uint64_t offset, const void* buffer, std::size_t count);
    bool sync();
    // Cuts the file back to size bytes.
    bool truncate(std::uint64_t size);
    // Takes an open file description lock over the whole file, waiting up to timeoutMs for another holder, or as
    // long as wait wants when it is given. The lock conflicts with every other open of the file, in this process
    // too, and dies with the descriptor. The wait is fair to readers: a reader that has to wait says so (a shared
    // lock on a byte far past the file's end), and whoever wants the exclusive lock lets it in first, so a reader
    // gets in between the saves of PCs that save without a pause.
    LockResult lock(LockKind kind, int timeoutMs, LockWait* wait = nullptr);
    // Gives the lock back while the file stays open.
    void unlock();
    // Raises IoError when the file is not open or the close fails.
    void close();
    // The errno of the last failed open, so callers can tell a read-only file from a missing one.
    int lastErrno() const { return m_lastCause.error; }
    // The operating system's description of the last failed step.
    const std::string& lastError() const { return m_lastCause.systemText; }
    // Why the last failed step failed.
    const Cause& lastCause() const { return m_lastCause; }

private:
    bool step();
    void fail(int error);
    [[noreturn]] void raise();

    std::string m_path;
    FaultPlan* m_faults;
    int m_fd = -1;
    Cause m_lastCause;
    unsigned m_createPermissions = 0600;
};

// Closes the file if it is open, for clean-up after a failure has been reported another way: a failing close
// raises nothing here.
void closeQuietly(File& file);

// Whether an open for writing failed because the file, folder, share or medium may not be written.
bool isReadOnlyError(int error);

// Removes a file; false when it is there and cannot be removed.
bool removeFile(const std::string& path);
bool pathExists(const std::string& path);
// Whether anything has that name: a file, a folder or a link, a dangling one too.
bool pathPresent(const std::string& path);

std::string describeError(int error);

// The permissions that a file beside the database at path gets: the database's own read and write bits (its
// owner's only when it cannot be read).
unsigned permissionsBeside(const std::string& path);
// The permissions of a new file in folder: its owner reads and writes, its group as the folder lets it, others
// nothing.
unsigned permissionsForNewIn(const std::string& folder);

// Whether a new file can be created in the folder of path (tried with a file of its own, removed at once): where it
// cannot, no journal can be made beside a database there, so no change in place can be saved.
bool canCreateBeside(const std::string& path);

// The state of the file at path (see FileState); false when it cannot be opened.
bool stateOfFile(const std::string& path, FileState& state);

// Whether path itself is a symbolic link (not what it points at).
bool isSymbolicLink(const std::string& path);

// Asks the system to put the folder holding path on disk, so a new or renamed entry survives a power cut.
// Best effort: some file systems refuse to sync a folder, and the file's own data is synced already.
void syncFolderOf(const std::string& path);

} // namespace baza
