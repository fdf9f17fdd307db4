// Whole copies of the data files, for backups: taken under the files' shared locks, so another PC's save can never
// tear one, and written under names of their own until they are whole, so two PCs copying at once never meet.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "file.h"

namespace baza {

enum class CopyResult { Copied, Missing, Locked, Failed };

// Copies source to target while holding a shared lock on lockPath: the database file itself, or the school list's
// lock file (schoolLockPath in school_list.h). The copy is written under a name of its own beside target, synced,
// and renamed over target only when whole. error tells why on Failed.
CopyResult copyUnderSharedLock(const std::string& source, const std::string& lockPath, const std::string& target,
                               std::string& error, int timeoutMs = 3000);

// Bytes copied so far of all the files of a snapshot; called once before the first piece and after every piece.
using CopyProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct SnapshotSources
{
    std::string databasePath;
    std::string schoolListPath;
    std::string schoolLockPath;
};

// The database, the journal of a change that a crash cut short (when one lies beside it) and the school list,
// copied at one moment: all three are read while the database's and the school list's shared locks are both
// held. The copies are written into folder under temporary names that say which PC and process wrote them, each
// held under an exclusive lock while it is written, and take the given permissions. publish renames them over
// the folder's copies of that name; a snapshot that is not published leaves the folder's copies as they were
// and removes its temporaries.
class Snapshot
{
public:
    Snapshot(const SnapshotSources& sources, const std::string& folder, unsigned permissions,
             const CopyProgress& progress = {}, FaultPlan* faults = nullptr, int timeoutMs = 3000);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    // Copied: every file is whole under its temporary name. Otherwise failedFile says which file (its name, as
    // in folder) and cause why; Missing is the database's.
    CopyResult result() const { return m_result; }
    const std::string& failedFile() const { return m_failedFile; }
    const Cause& cause() const { return m_cause; }

    // Puts the copies in place: the journal's copy first (or, without a journal, the removal of an earlier one),
    // then the database's, then the school list's. A school list that did not exist keeps the folder's earlier
    // copy of it. False, with failedFile and cause, when a step failed; the names put in place before it stay,
    // each a whole copy.
    bool publish();
    // The file names that publish has put in place (also after it failed half-way).
    const std::vector<std::string>& published() const { return m_published; }
    // Whether publish changed anything in the folder, an earlier journal's copy removed included.
    bool changedFolder() const { return m_changedFolder; }

private:
    struct Copy;

    void take(const SnapshotSources& sources, const CopyProgress& progress, int timeoutMs);
    void fail(CopyResult result, const std::string& file, const Cause& cause);

    std::string m_folder;
    std::string m_databaseName;
    unsigned m_permissions;
    FaultPlan* m_faults;
    std::vector<Copy> m_copies;
    std::vector<std::string> m_published;
    bool m_changedFolder = false;
    CopyResult m_result = CopyResult::Failed;
    std::string m_failedFile;
    Cause m_cause;
};

// Removes the temporaries that a PC which stopped while copying left in folder: a temporary whose writer still
// runs holds its lock and is left alone, so is one not yet written to. Returns how many were removed.
int removeAbandonedCopies(const std::string& folder);

// Creates a folder with exactly the given permissions (keeping the set-group-ID bit that it inherits, so the
// office's group goes on to the files in it). A folder that is there already is left as it is. Returns 0, or the
// errno of the failure (ENOTDIR when something else holds the name).
int makeFolder(const std::string& path, unsigned permissions);

// The permissions of a folder for files with filePermissions: the same bits, and search wherever reading is
// allowed.
unsigned folderPermissionsFor(unsigned filePermissions);

// An exclusive lock on a lock file of its own (created with the given permissions when missing), for steps that
// the PCs take one at a time; released with the object.
class LockFileHold
{
public:
    LockFileHold(const std::string& path, unsigned permissions, int timeoutMs);
    LockResult result() const { return m_result; }
    // The errno of a failed open or lock.
    int error() const { return m_file.lastErrno(); }

private:
    File m_file;
    LockResult m_result = LockResult::Failed;
};

} // namespace baza
