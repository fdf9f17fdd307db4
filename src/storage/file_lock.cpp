// The lock of a file, taken by polling and fair to readers.
#include <cerrno>
#include <chrono>
#include <thread>
#include <fcntl.h>

#include "file.h"

namespace baza {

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

} // namespace baza
