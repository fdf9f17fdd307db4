#include "file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace baza {

std::string describeError(int error)
{
    return std::strerror(error);
}

std::string plainCause(int error, const std::string& systemText)
{
    switch (error) {
    case ENOSPC:
        return "Brak miejsca na dysku.";
    case EDQUOT:
        return "Przekroczono przydział miejsca na dysku.";
    case EACCES:
    case EPERM:
        return "Brak uprawnień do zapisu.";
    case EROFS:
        return "Dysk jest tylko do odczytu.";
    case ELOOP:
        return "W folderze danych, w miejscu pliku roboczego programu, jest dowiązanie symboliczne; program go nie "
               "użyje. Usuń je (albo poproś o to administratora).";
    case EIO:
        return "Błąd odczytu lub zapisu dysku.";
    case ENOENT:
        return "Nie ma takiego pliku lub folderu.";
    default:
        return systemText.empty() ? describeError(error) : systemText;
    }
}

unsigned permissionsBeside(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0666) : 0600;
}

unsigned permissionsForNewIn(const std::string& folder)
{
    struct stat info
    {
    };
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0)
        return 0600;
    return 0600 | (info.st_mode & 0060);
}

bool canCreateBeside(const std::string& path)
{
    const std::string probe = path + ".proba-" + std::to_string(::getpid());
    File file(probe, nullptr);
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
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

namespace {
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
    if (m_fd >= 0)
        ::close(m_fd);
}

bool File::step()
{
    if (m_faults && m_faults->nextStepFails()) {
        fail(EIO);
        return false;
    }
    return true;
}

void File::fail(int error)
{
    failWith(error, describeError(error));
}

void File::failWith(int error, std::string description)
{
    m_lastErrno = error;
    m_lastError = std::move(description);
}

void closeQuietly(File& file)
{
    try {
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
    return errno == ENOENT;
}

bool pathExists(const std::string& path)
{
    struct stat info
    {
    };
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
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    }
    if (creates)
        flags |= O_NOFOLLOW;
    // Without blocking, so that a FIFO put in place of a data file cannot hang the program in the open.
    m_fd = ::open(m_path.c_str(), flags | O_NONBLOCK, m_createPermissions);
    const bool created = m_fd >= 0 && (flags & O_EXCL) != 0;
    if (m_fd < 0 && errno == EEXIST && mode == Mode::OpenOrCreate && !isSymbolicLink(m_path))
        m_fd = ::open(m_path.c_str(), (flags & ~(O_CREAT | O_EXCL)) | O_NONBLOCK);
    if (m_fd < 0) {
        const int error = errno;
        if (creates && (error == ELOOP || error == EEXIST) && isSymbolicLink(m_path))
            fail(ELOOP);
        else
            fail(error);
        return false;
    }
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        if (S_ISDIR(info.st_mode))
            fail(EISDIR);
        else
            failWith(EINVAL, "to nie jest zwykły plik");
        return false;
    }
    // Exactly these permissions, whatever the umask: a file beside a database is no wider than the database and
    // no narrower, so the other PCs of the office can still read it.
    if (created) {
        ::fchmod(m_fd, m_createPermissions);
        if (watching)
            watching->created(m_path);
    }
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
        const ssize_t got = ::pread(m_fd, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        if (got == 0) {
            m_lastError = "Próba odczytu poza końcem pliku.";
            return false;
        }
        done += static_cast<std::size_t>(got);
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
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        fail(errno);
        return false;
    }
    if (watching)
        watching->resized(m_path, size);
    return true;
}

namespace {

// The lock of a file covers its bytes up to here, far past any file the program makes (an earlier version's lock
// covers everything, so the two still exclude each other); the byte here is where waiting readers say so.
constexpr off_t lockedLength = off_t(1) << 62;
constexpr off_t waitingReaders = lockedLength;

bool setLock(int fd, short type, off_t start, off_t length)
{
    struct flock request
    {
    };
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = start;
    request.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &request) == 0;
}

// Whether some reader (of any process, this one too) waits for the file's lock.
bool readerWaits(int fd)
{
    struct flock probe
    {
    };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = waitingReaders;
    probe.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

} // namespace

LockResult File::lock(LockKind kind, int timeoutMs, LockWait* wait)
{
    if (!step())
        return LockResult::Failed;
    if (m_fd < 0) {
        fail(EBADF);
        return LockResult::Failed;
    }
    const bool shared = kind == LockKind::Shared;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    bool announced = false;
    bool asked = false;
    // Polling instead of F_OFD_SETLKW, which cannot give up after a time nor let a reader in first.
    auto pause = std::chrono::milliseconds(1);
    const auto limit = std::chrono::milliseconds(shared ? 5 : 20);
    auto finish = [&](LockResult result) {
        if (announced)
            setLock(m_fd, F_UNLCK, waitingReaders, 1);
        if (asked)
            wait->waitEnded();
        return result;
    };
    for (;;) {
        // A saver waits while a reader does, so that a reader is never kept out by saves that follow each other.
        const bool yield = !shared && readerWaits(m_fd);
        if (!yield && setLock(m_fd, shared ? F_RDLCK : F_WRLCK, 0, lockedLength))
            return finish(LockResult::Held);
        if (!yield && errno == EINTR)
            continue;
        if (!yield && errno != EAGAIN && errno != EACCES) {
            const int error = errno;
            fail(error);
            return finish(LockResult::Failed);
        }
        if (shared && !announced)
            announced = setLock(m_fd, F_RDLCK, waitingReaders, 1);
        const auto now = std::chrono::steady_clock::now();
        if (wait) {
            asked = true;
            if (!wait->keepWaiting(m_path, std::chrono::duration_cast<std::chrono::milliseconds>(now - start)))
                return finish(LockResult::Cancelled);
        } else if (now >= deadline) {
            return finish(LockResult::Busy);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, limit);
    }
}

void File::unlock()
{
    if (m_fd < 0)
        return;
    struct flock request
    {
    };
    request.l_type = F_UNLCK;
    request.l_whence = SEEK_SET;
    ::fcntl(m_fd, F_OFD_SETLK, &request);
}

void File::close()
{
    const bool injected = !step();
    if (m_fd < 0)
        throw IoError("Błąd pliku " + m_path + ": " + (m_lastError.empty() ? describeError(EBADF) : m_lastError));
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && !injected)
        fail(errno);
    else if (!injected)
        return;
    throw IoError("Błąd pliku " + m_path + ": " + m_lastError);
}

} // namespace baza
