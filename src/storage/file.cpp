/*
 * Carries out the file steps of storage on POSIX descriptors and turns their errors into causes
 * that callers can report. A counted step first asks the fault plan, then checks the descriptor,
 * then makes the system call; a failure is kept in m_lastCause and returned as false or -1. Only
 * close raises, and it passes on the cause kept last, so an earlier failed open can surface there.
 * Changes that succeed are reported to one observer shared by the whole process.
 */
#include "file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace baza {

std::string describeError(int error)
{
    // Copied into a string at once, since a later strerror call may reuse its buffer.
    return std::strerror(error);
}

Cause Cause::of(int error)
{
    return Cause{Cause::Kind::System, error, describeError(error), {}};
}

namespace {

// Shared by every File of the process; relaxed order is enough for a total that guards no other
// data.
std::atomic<std::uint64_t> readBytes{0};

std::string describeNote(const Note& note)
{
    // A busy header comes with an empty cause, so its text is supplied here.
    const std::string cause = note.problem == Problem::HeaderBusy ? "in use elsewhere" : note.cause.systemText;
    if (note.problem == Problem::HeaderUnreadable || note.problem == Problem::HeaderBusy)
        return "cannot read the header of " + note.path + ": " + cause;
    return "file error " + note.path + ": " + cause;
}

} // namespace

// The base class is initialised before m_note, so the text is made before the note is moved away.
IoError::IoError(Note note)
    : std::runtime_error(describeNote(note))
    , m_note(std::move(note))
{
}

unsigned permissionsBeside(const std::string& path)
{
    struct stat info
    {
    };
    // The mask drops the execute and special bits: a database with 0755 gives 0644.
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0666) : 0600;
}

unsigned permissionsForNewIn(const std::string& folder)
{
    struct stat info
    {
    };
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0)
        return 0600;
    // Only the group's read and write bits come from the folder: 0775 gives 0660, 0755 gives 0640.
    return 0600 | (info.st_mode & 0060);
}

bool canCreateBeside(const std::string& path)
{
    // The process id keeps two programs on one PC from trying the same name.
    const std::string probe = path + ".proba-" + std::to_string(::getpid());
    File file(probe, nullptr);
    // Something already there under the probe's name counts as a yes, unless it is a link, and is
    // left in place.
    if (!file.open(File::Mode::CreateNew))
        return file.lastErrno() == EEXIST && !isSymbolicLink(probe);
    closeQuietly(file);
    ::unlink(probe.c_str());
    return true;
}

bool isSymbolicLink(const std::string& path)
{
    struct stat info
    {
    };
    // lstat looks at the link itself, where stat would follow it; a path that cannot be looked at
    // counts as no link.
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

namespace {
// Not owned: the observer must live until watchDisk is given another or nullptr.
DiskObserver* watching = nullptr;
} // namespace

void watchDisk(DiskObserver* observer)
{
    watching = observer;
}

DiskObserver* diskObserver()
{
    return watching;
}

void syncFolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::fsync(fd) == 0 && watching)
        watching->folderSynced(folder);
    ::close(fd);
}

File::File(std::string path, FaultPlan* faults)
    : m_path(std::move(path))
    , m_faults(faults)
{
}

File::~File()
{
    // Closes without counting a step or reporting an error; a caller that must know whether the
    // close worked calls close first.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool File::step()
{
    // A planned failure stops the step before its system call and looks like a disk error (EIO).
    if (m_faults && m_faults->nextStepFails()) {
        fail(EIO);
        return false;
    }
    return true;
}

void File::fail(int error)
{
    m_lastCause = Cause::of(error);
}

void closeQuietly(File& file)
{
    try {
        // close gives up the descriptor before it raises, so nothing stays open when the error is
        // dropped here.
        if (file.isOpen())
            file.close();
    } catch (const IoError&) {
    }
}

bool isReadOnlyError(int error)
{
    return error == EACCES || error == EROFS || error == EPERM;
}

bool removeFile(const std::string& path)
{
    if (::unlink(path.c_str()) == 0) {
        if (watching)
            watching->removed(path);
        return true;
    }
    // A file that is already gone counts as removed, but the observer is not told, as nothing
    // changed on disk.
    return errno == ENOENT;
}

bool pathPresent(const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

bool pathExists(const std::string& path)
{
    struct stat info
    {
    };
    // stat follows links, so a dangling link is false here and true in pathPresent.
    return ::stat(path.c_str(), &info) == 0;
}

bool File::open(Mode mode)
{
    if (!step())
        return false;
    int flags = O_CLOEXEC;
    bool creates = true;
    switch (mode) {
    case Mode::ReadWrite:
        flags |= O_RDWR;
        creates = false;
        break;
    case Mode::ReadOnly:
        flags |= O_RDONLY;
        creates = false;
        break;
    case Mode::CreateNew:
    case Mode::OpenOrCreate:
        // OpenOrCreate also tries an exclusive create first, because its success is what tells
        // that this call made the file.
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    }
    if (creates)
        flags |= O_NOFOLLOW;
    // Without blocking, so that a FIFO put in place of a data file cannot hang the program in the open.
    m_fd = ::open(m_path.c_str(), flags | O_NONBLOCK, m_createPermissions);
    // Set from the first open only: a file that was there already and is opened by the second try
    // keeps its permissions.
    const bool created = m_fd >= 0 && (flags & O_EXCL) != 0;
    // O_NOFOLLOW stays in the flags, so a link put there after this check still fails the open.
    if (m_fd < 0 && errno == EEXIST && mode == Mode::OpenOrCreate && !isSymbolicLink(m_path))
        m_fd = ::open(m_path.c_str(), (flags & ~(O_CREAT | O_EXCL)) | O_NONBLOCK);
    if (m_fd < 0) {
        // Saved first, because the link check below makes a system call that may change errno.
        const int error = errno;
        // An exclusive create that meets a link reports EEXIST; it is turned into ELOOP so that
        // callers see one error for a link.
        if (creates && (error == ELOOP || error == EEXIST) && isSymbolicLink(m_path))
            fail(ELOOP);
        else
            fail(error);
        return false;
    }
    struct stat info
    {
    };
    // Asked of the descriptor and not of the path, so the answer is about the file really opened,
    // even if the name has been given to another since.
    const bool known = ::fstat(m_fd, &info) == 0;
    if (known && !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        // Marks the File as not open, so the destructor does not close the same number again.
        m_fd = -1;
        if (S_ISDIR(info.st_mode))
            fail(EISDIR);
        else
            m_lastCause = Cause{Cause::Kind::NotRegularFile, EINVAL, "not a regular file", {}};
        return false;
    }
    // Exactly these permissions, whatever the umask: a file beside a database is no wider than the database and
    // no narrower, so the other PCs of the office can still read it.
    if (created) {
        ::fchmod(m_fd, m_createPermissions);
        if (watching)
            watching->created(m_path);
    }
    // A regular file ignores O_NONBLOCK, so it stays set there: two calls less on every operation.
    if (!known)
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    return true;
}

std::int64_t File::size()
{
    if (!step())
        return -1;
    if (m_fd < 0) {
        fail(EBADF);
        return -1;
    }
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) != 0) {
        fail(errno);
        return -1;
    }
    return info.st_size;
}

bool File::state(FileState& state)
{
    // Not a step of the fault plan: what an operation does with the state never decides what it writes.
    if (m_fd < 0) {
        fail(EBADF);
        return false;
    }
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) != 0) {
        fail(errno);
        return false;
    }
    constexpr std::int64_t second = 1'000'000'000;
    state.size = static_cast<std::uint64_t>(info.st_size);
    // Seconds are widened to 64 bits before multiplying: 5 s and 20 ns become 5,000,000,020.
    state.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * second + info.st_mtim.tv_nsec;
    state.changedNs = static_cast<std::int64_t>(info.st_ctim.tv_sec) * second + info.st_ctim.tv_nsec;
    state.inode = static_cast<std::uint64_t>(info.st_ino);
    state.device = static_cast<std::uint64_t>(info.st_dev);
    return true;
}

bool stateOfFile(const std::string& path, FileState& state)
{
    // Without a fault plan, so this open and close do not shift the step numbers of a test.
    File file(path, nullptr);
    const bool known = file.open(File::Mode::ReadOnly) && file.state(state);
    closeQuietly(file);
    return known;
}

std::uint64_t bytesRead()
{
    return readBytes.load(std::memory_order_relaxed);
}

bool File::readAt(std::uint64_t offset, void* buffer, std::size_t count)
{
    if (!step())
        return false;
    if (m_fd < 0) {
        fail(EBADF);
        return false;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // pread may return less than asked, so the loop goes on from what it has: after 10 of 27
        // bytes it asks for 17 at offset + 10. On a failure the buffer may already be partly
        // filled.
        const ssize_t got = ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            // A signal interrupted the call before it read anything; the same piece is asked for
            // again.
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        if (got == 0) {
            // A short read keeps the errno the file had: only the kind says what happened.
            m_lastCause.kind = Cause::Kind::PastEnd;
            m_lastCause.systemText = "read past the end of the file";
            m_lastCause.closedFile.clear();
            return false;
        }
        done += static_cast<std::size_t>(got);
        // Counted piece by piece, so the bytes of a read that fails later are in the total too.
        readBytes.fetch_add(static_cast<std::uint64_t>(got), std::memory_order_relaxed);
    }
    return true;
}

bool File::writeAt(std::uint64_t offset, const void* buffer, std::size_t count)
{
    if (!step())
        return false;
    if (m_fd < 0) {
        fail(EBADF);
        return false;
    }
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // Continues after a partial write as readAt does. If a later piece fails, the earlier ones
        // are already in the file and the observer hears of none of them.
        const ssize_t put = ::pwrite(m_fd, in + done, count - done, static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    if (watching)
        watching->written(m_path, offset, buffer, count);
    return true;
}

bool File::sync()
{
    if (!step())
        return false;
    if (m_fd < 0) {
        fail(EBADF);
        return false;
    }
    if (::fsync(m_fd) != 0) {
        fail(errno);
        return false;
    }
    if (watching)
        watching->synced(m_path);
    return true;
}

bool File::truncate(std::uint64_t size)
{
    if (!step())
        return false;
    if (m_fd < 0) {
        fail(EBADF);
        return false;
    }
    // ftruncate also lengthens a file, filling it with zeros, when size is past its end.
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        fail(errno);
        return false;
    }
    if (watching)
        watching->resized(m_path, size);
    return true;
}

void File::raise()
{
    // Without an earlier failure, as when the file was never opened, the cause is a bad
    // descriptor.
    Cause cause = m_lastCause.known() ? m_lastCause : Cause::of(EBADF);
    cause.closedFile = m_path;
    throw IoError(Note{Problem::FileFailed, std::move(cause), m_path, 0});
}

void File::close()
{
    // A planned failure still lets the real close below run, so the descriptor is not leaked.
    const bool injected = !step();
    if (m_fd < 0)
        raise();
    const int fd = m_fd;
    // Cleared before the close, whatever its result: the system may hand the same number to
    // another file, which a second close would then hit.
    m_fd = -1;
    // A real failure records its errno and goes on to raise; a planned one keeps its EIO and
    // raises even if the system closed the file well; only a plain success returns.
    if (::close(fd) != 0 && !injected)
        fail(errno);
    else if (!injected)
        return;
    raise();
}

} // namespace baza
