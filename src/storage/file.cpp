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

LockResult File::lock(LockKind kind, int timeoutMs)
{
    if (!step())
        return LockResult::Failed;
    if (m_fd < 0) {
        fail(EBADF);
        return LockResult::Failed;
    }
    struct flock request
    {
    };
    request.l_type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0; // the whole file, also what is appended later
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Polling instead of F_OFD_SETLKW, which cannot give up after a time.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::fcntl(m_fd, F_OFD_SETLK, &request) == 0)
            return LockResult::Held;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES) {
            fail(errno);
            return LockResult::Failed;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return LockResult::Busy;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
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
