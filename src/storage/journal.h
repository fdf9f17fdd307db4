// The small journal that makes a change in place whole-or-nothing: the records about to be overwritten, as they
// are and as they will be, are put on disk beside the database first. Whoever finds a journal after a crash
// completes the change from it: the change was checked under the lock before the journal was written, and a
// journal whose removal did not reach the disk before a power cut then rewrites what is already there, instead
// of taking back a change that the user was told was saved.
//
// A journal names the file it was written for (its header and length at the time), and is played back only into
// that file, at records that hold what the journal says they held or were to hold: a database put back from a
// copy, or a journal copied in from elsewhere, is never written over with records of another day.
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

// The database as it was when the journal was written: nothing of it changes while a change holds the lock.
struct JournalIdentity
{
    DatabaseHeader header;
    std::uint64_t length = 0;
};

// Beside the database, under a name that the list of databases never shows.
std::string journalPath(const std::string& databasePath);
// Where a journal that does not fit its database is put aside: the first of ".odrzucony", ".odrzucony.2", ...
// that is free, so an earlier one is never overwritten.
std::string rejectedJournalBase(const std::string& databasePath);

// The identity of the open database; false when it cannot be read.
bool readIdentity(File& database, JournalIdentity& identity);

// Writes and syncs the journal, created anew (never through a link, never over a file that is there) with the
// database's permissions; false (and no journal left) when a step failed, with its cause.
bool writeJournal(const std::string& databasePath, const JournalIdentity& identity,
                  const std::vector<JournalEntry>& entries, FaultPlan* faults, Cause* cause = nullptr);

enum class Playback {
    NothingPending, // no journal
    Completed,      // the change was completed and the journal removed
    Discarded,      // a torn journal: the change had not begun, the journal was removed
    SetAside,       // the journal does not fit the database: moved aside, the database left as it is
    Failed          // a step failed; the journal stays for the next try
};

struct PlaybackResult
{
    Playback outcome = Playback::NothingPending;
    // Where a journal that did not fit went.
    std::string setAsidePath;
    Cause cause;
    // Failed because the journal's name (journal) holds no file of the program's (a link, a folder, a FIFO):
    // nothing was pending, but nothing can be changed until it is removed.
    bool notAJournal = false;
    std::string journal;
};

// Plays back a journal left behind: checks that it fits, writes its records as they were to be, syncs, and
// removes it. The caller holds the database's exclusive lock on database.
PlaybackResult playBackJournal(const std::string& databasePath, File& database, FaultPlan* faults);

} // namespace baza
