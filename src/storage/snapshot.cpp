#include "snapshot.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "journal.h"

namespace baza {

namespace {

const char* const temporaryEnd = ".tmp";

std::string fileName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.size() - fileName(path).size());
}

// Letters, digits and dashes of the host's name: enough to tell the PCs apart, nothing a share could refuse.
std::string hostTag()
{
    char host[256] = {};
    if (::gethostname(host, sizeof(host) - 1) != 0)
        return "pc";
    std::string tag;
    for (const char* c = host; *c && tag.size() < 32; ++c)
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '-')
            tag += *c;
    return tag.empty() ? "pc" : tag;
}

// ".2026.dbx.biuro2-4711-3.tmp": hidden, unique to this PC, process and call, and saying whose it is.
std::string temporaryPath(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    static const std::string host = hostTag();
    return folderOf(target) + "." + fileName(target) + "." + host + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + temporaryEnd;
}

bool isTemporaryName(const std::string& name)
{
    const std::size_t end = std::char_traits<char>::length(temporaryEnd);
    return name.size() > end + 1 && name[0] == '.' && name.compare(name.size() - end, end, temporaryEnd) == 0;
}

bool renameStep(FaultPlan* faults, const std::string& from, const std::string& to, int& error)
{
    FaultPlan none;
    if ((faults ? faults : &none)->nextStepFails()) {
        error = EIO;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    return true;
}

} // namespace

// One file on its way into the folder: the source read under the snapshot's locks, the copy written under a
// temporary name that is held locked while it is written, so nobody removes it as abandoned.
struct Snapshot::Copy
{
    std::string source;
    std::string name; // in the folder
    std::string temporary;
    std::unique_ptr<File> file;
    std::int64_t size = 0;
    bool present = false; // false: the source does not exist, and the copy is left out
};

Snapshot::Snapshot(const SnapshotSources& sources, const std::string& folder, unsigned permissions,
                   const CopyProgress& progress, FaultPlan* faults, int timeoutMs)
    : m_folder(folder)
    , m_databaseName(fileName(sources.databasePath))
    , m_permissions(permissions)
    , m_faults(faults)
{
    take(sources, progress, timeoutMs);
}

Snapshot::~Snapshot()
{
    // What was not put in place is removed while it is still held, so nobody can take it for another's; the
    // temporary names of the others are gone with their renaming, and no later copy gets the same name.
    for (const Copy& copy : m_copies) {
        if (!copy.file || !copy.file->isOpen())
            continue;
        if (std::find(m_published.begin(), m_published.end(), copy.name) == m_published.end())
            std::remove(copy.temporary.c_str());
        closeQuietly(*copy.file);
    }
}

void Snapshot::fail(CopyResult result, const std::string& file, const Cause& cause)
{
    m_result = result;
    m_failedFile = file;
    m_cause = cause;
}

void Snapshot::take(const SnapshotSources& sources, const CopyProgress& progress, int timeoutMs)
{
    File database(sources.databasePath, m_faults);
    if (!database.open(File::Mode::ReadOnly)) {
        if (database.lastErrno() == ENOENT)
            return fail(CopyResult::Missing, m_databaseName, Cause::of(ENOENT));
        return fail(CopyResult::Failed, m_databaseName, database.lastCause());
    }
    // The database's lock first, then the list's, as nobody holds the list's while waiting for the database's.
    const LockResult databaseLock = database.lock(LockKind::Shared, timeoutMs);
    if (databaseLock != LockResult::Held)
        return fail(databaseLock == LockResult::Busy ? CopyResult::Locked : CopyResult::Failed, m_databaseName,
                    database.lastCause());
    const std::string schoolName = fileName(sources.schoolListPath);
    File schoolLock(sources.schoolLockPath, m_faults);
    if (schoolLock.open(File::Mode::ReadOnly)) {
        const LockResult locked = schoolLock.lock(LockKind::Shared, timeoutMs);
        if (locked != LockResult::Held)
            return fail(locked == LockResult::Busy ? CopyResult::Locked : CopyResult::Failed, schoolName,
                        schoolLock.lastCause());
    } else if (schoolLock.lastErrno() != ENOENT && !isReadOnlyError(schoolLock.lastErrno())) {
        return fail(CopyResult::Failed, schoolName, schoolLock.lastCause());
    }
    // Without a lock file nobody has saved the school list through a lock yet, and one that this PC may not open
    // is one it could not lock to read the list either: the list is read without it, as the program reads it.

    // Under the database's shared lock a journal is one that a crash left: nobody is writing one now.
    const std::string journal = journalPath(sources.databasePath);
    m_copies.resize(3);
    m_copies[0].source = sources.databasePath;
    m_copies[0].name = m_databaseName;
    m_copies[1].source = journal;
    m_copies[1].name = fileName(journal);
    m_copies[2].source = sources.schoolListPath;
    m_copies[2].name = schoolName;

    // The database is read through the descriptor that holds its lock.
    std::vector<std::unique_ptr<File>> others;
    std::vector<File*> inputs;
    std::uint64_t total = 0;
    for (Copy& copy : m_copies) {
        File* input = &database;
        if (&copy != &m_copies[0]) {
            input = others.emplace_back(std::make_unique<File>(copy.source, m_faults)).get();
            if (!input->open(File::Mode::ReadOnly)) {
                if (input->lastErrno() != ENOENT)
                    return fail(CopyResult::Failed, copy.name, input->lastCause());
                inputs.push_back(nullptr);
                continue;
            }
        }
        copy.present = true;
        copy.size = input->size();
        if (copy.size < 0)
            return fail(CopyResult::Failed, copy.name, input->lastCause());
        total += static_cast<std::uint64_t>(copy.size);
        inputs.push_back(input);
    }

    if (progress)
        progress(0, total);
    std::uint64_t done = 0;
    // Copied in pieces: a backup must not hold a whole year's database in memory.
    std::string piece(1 << 20, '\0');
    for (std::size_t i = 0; i < m_copies.size(); ++i) {
        Copy& copy = m_copies[i];
        if (!copy.present)
            continue;
        File& input = *inputs[i];
        copy.temporary = temporaryPath(m_folder + copy.name);
        copy.file = std::make_unique<File>(copy.temporary, m_faults);
        File& output = *copy.file;
        output.setCreatePermissions(m_permissions);
        if (!output.open(File::Mode::CreateNew))
            return fail(CopyResult::Failed, copy.name, output.lastCause());
        // Held from before the first byte: a temporary with bytes and no lock is one whose writer has stopped.
        if (output.lock(LockKind::Exclusive, timeoutMs) != LockResult::Held)
            return fail(CopyResult::Failed, copy.name, output.lastCause());
        const auto size = static_cast<std::uint64_t>(copy.size);
        for (std::uint64_t at = 0; at < size;) {
            const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - at));
            if (!input.readAt(at, piece.data(), count))
                return fail(CopyResult::Failed, copy.name, input.lastCause());
            if (!output.writeAt(at, piece.data(), count))
                return fail(CopyResult::Failed, copy.name, output.lastCause());
            at += count;
            done += count;
            if (progress)
                progress(done, total);
        }
        if (!output.sync())
            return fail(CopyResult::Failed, copy.name, output.lastCause());
    }
    for (auto& other : others)
        closeQuietly(*other);
    m_result = CopyResult::Copied;
}

bool Snapshot::publish()
{
    if (m_result != CopyResult::Copied)
        return false;
    Copy& database = m_copies[0];
    Copy& journal = m_copies[1];
    Copy& schools = m_copies[2];
    int error = 0;
    // A journal's copy goes in before its database's, and an earlier one out before the database's copy changes:
    // the new database's copy never meets a journal that is not its own.
    if (journal.present) {
        if (!renameStep(m_faults, journal.temporary, m_folder + journal.name, error)) {
            fail(CopyResult::Failed, journal.name, Cause::of(error));
            return false;
        }
        m_published.push_back(journal.name);
        m_changedFolder = true;
    } else if (::unlink((m_folder + journal.name).c_str()) == 0) {
        m_changedFolder = true;
    } else if (errno != ENOENT) {
        fail(CopyResult::Failed, journal.name, Cause::of(errno));
        return false;
    }
    if (!renameStep(m_faults, database.temporary, m_folder + database.name, error)) {
        // The journal's copy just put in belongs to a database's copy that is not there.
        if (journal.present && removeFile(m_folder + journal.name))
            m_published.pop_back();
        fail(CopyResult::Failed, database.name, Cause::of(error));
        syncFolderOf(m_folder + database.name);
        return false;
    }
    m_published.push_back(database.name);
    m_changedFolder = true;
    bool whole = true;
    if (schools.present) {
        if (renameStep(m_faults, schools.temporary, m_folder + schools.name, error)) {
            m_published.push_back(schools.name);
        } else {
            fail(CopyResult::Failed, schools.name, Cause::of(error));
            whole = false;
        }
    }
    syncFolderOf(m_folder + database.name);
    return whole;
}

int removeAbandonedCopies(const std::string& folder)
{
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!isTemporaryName(name))
            continue;
        File candidate(folder + name, nullptr);
        // A shared lock is enough to learn that nobody holds the writer's; it needs no right to write the file.
        if (!candidate.open(File::Mode::ReadOnly) || candidate.lock(LockKind::Shared, 0) != LockResult::Held)
            continue;
        // Without bytes it may be one that its writer has only just created and not yet locked.
        if (candidate.size() > 0 && ::unlink((folder + name).c_str()) == 0)
            ++removed;
        closeQuietly(candidate);
    }
    return removed;
}

int makeFolder(const std::string& path, unsigned permissions)
{
    if (::mkdir(path.c_str(), permissions) != 0) {
        const int error = errno;
        struct stat info
        {
        };
        if (error == EEXIST)
            return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
        return error;
    }
    struct stat info
    {
    };
    // Exactly these permissions, whatever the umask; the set-group-ID bit that the folder got from its parent stays.
    const mode_t kept = ::stat(path.c_str(), &info) == 0 ? (info.st_mode & S_ISGID) : 0;
    ::chmod(path.c_str(), kept | permissions);
    syncFolderOf(path.back() == '/' ? path.substr(0, path.size() - 1) : path);
    return 0;
}

unsigned folderPermissionsFor(unsigned filePermissions)
{
    const unsigned bits = filePermissions & 0666;
    return bits | ((bits & 0444) >> 2);
}

LockFileHold::LockFileHold(const std::string& path, unsigned permissions, int timeoutMs)
    : m_file(path, nullptr)
{
    m_file.setCreatePermissions(permissions);
    if (m_file.open(File::Mode::OpenOrCreate))
        m_result = m_file.lock(LockKind::Exclusive, timeoutMs);
}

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
    const std::string temporary = temporaryPath(target);
    File out(temporary, nullptr);
    out.setCreatePermissions(permissionsBeside(source));
    const std::int64_t size = in.open(File::Mode::ReadOnly) ? in.size() : -1;
    bool written = size >= 0 && out.open(File::Mode::CreateNew);
    const bool created = written;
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
    if (written && std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = describeError(errno);
        written = false;
    }
    if (!written) {
        if (created)
            std::remove(temporary.c_str());
        return CopyResult::Failed;
    }
    syncFolderOf(target);
    return CopyResult::Copied;
}

} // namespace baza
