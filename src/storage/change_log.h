// The change log beside a database: every save of this program appends to it, under the file's exclusive lock, the
// state (size, times, identity) it found the file in, which records it rewrote in place and the state it left the
// file in. A PC that keeps the applications in memory reads only the log's new entries and the records they name
// instead of the whole file.
//
// The log explains the file's changes; it never is the truth. A reader goes from the state it last saw from entry to
// entry: each save must begin from the state that the one before it left, and the last must have left the state that
// the file is in now. A file written by anything else (another program, a copy put back, a save cut short before
// its entries) breaks that chain, and the reader reads the file whole again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file.h"

namespace baza {

std::string changeLogPath(const std::string& databasePath);

// Reset: a save that could not tell the state it began from; Before and State: the file as a save found it and
// left it; Changed: a record that it rewrote in place.
enum class LogKind : std::uint32_t { Reset = 1, Changed = 2, State = 3, Before = 4 };

struct LogEntry
{
    // One more than the entry before it; a new log starts at a random number.
    std::uint64_t sequence = 0;
    LogKind kind = LogKind::State;
    // Changed: the record rewritten in place.
    std::uint32_t index = 0;
    // Before and State: the file as the save found it and left it.
    FileState state;
    // The entry's checksum, as read (a reader knows the entry it stopped at by it).
    std::uint64_t check = 0;
};

inline constexpr std::size_t logEntrySize = 64;

// Where a reader stopped in the log: its end then, and the last entry before it.
struct LogPlace
{
    std::uint64_t end = 0;
    std::optional<LogEntry> last;
    // The log's own state there (size, times, inode): while the log still shows it, nothing was written to it, and
    // a look costs one stat instead of reading the last entry again.
    std::optional<FileState> seen;
};

// What a reader found in the log since it last looked.
struct LogRead
{
    // False when the log cannot be trusted from where the reader stood (gone, cut, made anew, damaged): the reader
    // reads the file whole and starts again at place.
    bool followed = true;
    std::vector<LogEntry> entries;
    LogPlace place;
};

// Reads the entries after from. The entry before from must still be the one the reader saw there, and every entry
// must follow the one before it, or the log is not followed.
LogRead readLogFrom(const std::string& databasePath, const LogPlace& from);
// Where the log ends now, for a reader that has just read the file whole.
LogPlace logEnd(const std::string& databasePath);

// Appends a save's entries: the state the file was in before the save (before; a Reset when it is not known), the
// records rewritten in place, and the state the save left the file in. Best effort and never synced: an entry that
// is lost breaks the chain of states, which every reader takes as unexplained. Not a step of the fault plan.
void logSave(const std::string& databasePath, File& database, const std::optional<FileState>& before,
             const std::vector<std::uint64_t>& rewritten);

} // namespace baza
