#include "file_view.h"

#include <csetjmp>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace baza {

// Local disks' file systems, where a mapped page that cannot be read is as rare as a failed pread.
bool FileView::mappable(int fd)
{
    struct statfs info
    {
    };
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53ul:     // ext2, ext3, ext4
    case 0x58465342ul: // xfs
    case 0x9123683Eul: // btrfs
    case 0xF2F52010ul: // f2fs
    case 0x01021994ul: // tmpfs
    case 0x794C7630ul: // overlay
        return true;
    default:
        return false;
    }
}

namespace {

// Where a page that fails while it is touched jumps back to; set only for the time of the touch, on its thread.
thread_local sigjmp_buf* touchReturn = nullptr;
struct sigaction earlierBusHandler
{
};

void onBusError(int signal, siginfo_t* info, void* context)
{
    if (touchReturn)
        siglongjmp(*touchReturn, 1);
    // Not ours: as if this handler had never been installed.
    if (earlierBusHandler.sa_flags & SA_SIGINFO) {
        earlierBusHandler.sa_sigaction(signal, info, context);
    } else if (earlierBusHandler.sa_handler != SIG_IGN && earlierBusHandler.sa_handler != SIG_DFL) {
        earlierBusHandler.sa_handler(signal);
    } else {
        // The faulting access runs again on return and ends the program as it would have without us.
        ::signal(SIGBUS, SIG_DFL);
    }
}

void installBusHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action
        {
        };
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &earlierBusHandler);
    });
}

std::size_t pageSize()
{
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace

std::optional<FileView> FileView::map(int fd, std::uint64_t offset, std::size_t count)
{
    if (count == 0)
        return std::nullopt;
    const std::size_t skipped = static_cast<std::size_t>(offset % pageSize());
    void* mapping = ::mmap(nullptr, skipped + count, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(offset - skipped));
    if (mapping == MAP_FAILED)
        return std::nullopt;
    installBusHandler();
    return FileView(static_cast<const char*>(mapping), skipped + count, skipped);
}

FileView::FileView(FileView&& other) noexcept
    : m_mapping(other.m_mapping)
    , m_length(other.m_length)
    , m_skipped(other.m_skipped)
{
    other.m_mapping = nullptr;
    other.m_length = 0;
}

FileView::~FileView()
{
    if (m_mapping)
        ::munmap(const_cast<char*>(m_mapping), m_length);
}

bool FileView::touch() const
{
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) != 0) {
        touchReturn = nullptr;
        return false;
    }
    touchReturn = &jump;
    const volatile char* bytes = m_mapping;
    const std::size_t step = pageSize();
    for (std::size_t at = 0; at < m_length; at += step)
        static_cast<void>(bytes[at]);
    static_cast<void>(bytes[m_length - 1]);
    touchReturn = nullptr;
    return true;
}

} // namespace baza
