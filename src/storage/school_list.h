// The school list file: one scrambled name per CR LF line.
#pragma once

#include <string>
#include <vector>

#include "file.h"
#include "notices.h"

namespace baza {

struct SchoolLoad
{
    std::vector<std::string> names;
    bool ok = true;
};

// Reads the names; on a failed open it warns and then raises IoError.
SchoolLoad loadSchools(const std::string& path, StorageNotices& notices, FaultPlan* faults = nullptr);

// Writes a new file beside the old one and renames it over it, so a failed save keeps the old list whole.
bool saveSchools(const std::string& path, const std::vector<std::string>& names, StorageNotices& notices,
                 FaultPlan* faults = nullptr);

// The names of a school list file's bytes, by the file's reading rules.
std::vector<std::string> parseSchoolList(std::string_view bytes);

} // namespace baza
