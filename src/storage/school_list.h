// The school list file: one scrambled name per CR LF line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "file.h"
#include "notices.h"

namespace baza {

struct SchoolLoad
{
    std::vector<std::string> names;
    bool ok = true;
    // Another PC held the list for longer than the wait; its note has been given.
    bool busy = false;
};

// Reads the names under the list's shared lock; on a failed open it gives its note and then raises IoError.
SchoolLoad loadSchools(const std::string& path, StorageNotices& notices, FaultPlan* faults = nullptr,
                       int lockTimeoutMs = 3000);

// Writes a new file beside the old one and renames it over it, under the list's exclusive lock, so a failed
// save keeps the old list whole and a reader never sees half a list.
bool saveSchools(const std::string& path, const std::vector<std::string>& names, StorageNotices& notices,
                 FaultPlan* faults = nullptr, int lockTimeoutMs = 3000);

enum class SchoolChangeOutcome { Saved, NotApplied, Busy, Failed };

struct SchoolChange
{
    SchoolChangeOutcome outcome = SchoolChangeOutcome::Failed;
    // The list as the file holds it afterwards (also when the change did not apply), for the page to show.
    std::vector<std::string> names;
};

// Changes the names in place; false when the change no longer applies to them (nothing is written then).
using SchoolEdit = std::function<bool(std::vector<std::string>& names)>;

// Applies one change to the list as the file holds it now, under the exclusive lock, and saves the result:
// two PCs changing the list at once both keep their change. Notes as for saveSchools; a missing file is an
// empty list.
SchoolChange changeSchools(const std::string& path, const SchoolEdit& edit, StorageNotices& notices,
                           FaultPlan* faults = nullptr, int lockTimeoutMs = 3000);

// The names of a school list file's bytes, by the file's reading rules.
std::vector<std::string> parseSchoolList(std::string_view bytes);

// The lock of the list lives in a file of its own beside it, since every save replaces the list's file.
std::string schoolLockPath(const std::string& schoolListPath);

} // namespace baza
