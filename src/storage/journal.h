// The small journal that makes a change in place whole-or-nothing: the old bytes of the records about to be
// overwritten are put on disk beside the database first, and put back by whoever finds them after a crash.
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
};

// Beside the database, under a name that the list of databases never shows.
std::string journalPath(const std::string& databasePath);

// Writes and syncs the journal; false (and no journal left) when a step failed.
bool writeJournal(const std::string& databasePath, const std::vector<JournalEntry>& entries, FaultPlan* faults);

// Puts back the records of a journal left behind, syncs, and removes the journal. The caller holds the
// database's exclusive lock on database. A journal that is torn or damaged was never complete, so the
// records were not touched yet: it is only removed. Returns false when the records could not be put back.
bool recoverJournal(const std::string& databasePath, File& database, FaultPlan* faults);

} // namespace baza
