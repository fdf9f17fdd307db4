// The small journal that makes a change in place whole-or-nothing: the records about to be overwritten, as they
// are and as they will be, are put on disk beside the database first. Whoever finds a journal after a crash
// completes the change from it: the change was checked under the lock before the journal was written, and a
// journal whose removal did not reach the disk before a power cut then rewrites what is already there, instead
// of taking back a change that the user was told was saved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file.h"
#include "records.h"

namespace baza {

struct JournalEntry
{
    std::uint64_t index = 0;
    RequestRecord before;
    RequestRecord after;
};

// Beside the database, under a name that the list of databases never shows.
std::string journalPath(const std::string& databasePath);

// Writes and syncs the journal; false (and no journal left) when a step failed.
bool writeJournal(const std::string& databasePath, const std::vector<JournalEntry>& entries, FaultPlan* faults);

// Completes the change of a journal left behind (writes its records as they were to be), syncs, and removes the
// journal. The caller holds the database's exclusive lock on database. A journal that is torn or damaged was
// never complete, so the records were not touched yet: it is only removed. False when the records could not be
// written.
bool recoverJournal(const std::string& databasePath, File& database, FaultPlan* faults);

} // namespace baza
