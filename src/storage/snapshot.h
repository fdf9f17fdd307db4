// Whole copies of the data files, for backups: taken under the file's shared lock, so another PC's save can
// never tear one.
#pragma once

#include <string>

namespace baza {

enum class CopyResult { Copied, Missing, Locked, Failed };

// Copies source to target (created anew and synced) while holding a shared lock on lockPath: the database
// file itself, or the school list's lock file (schoolLockPath in school_list.h). error tells why on Failed.
CopyResult copyUnderSharedLock(const std::string& source, const std::string& lockPath, const std::string& target,
                               std::string& error, int timeoutMs = 3000);

} // namespace baza
