/*
 * Keeps a log beside the database so that a reader can learn what saves rewrote without comparing
 * the whole file. logSave appends a group of entries for each save, and readLogFrom returns those
 * added after a LogPlace the reader kept from logEnd or an earlier read. Consecutive sequence
 * numbers and a check in each entry show whether the log still continues from that place; if not,
 * followed is false and no entries are returned.
 */
#include "change_log.h"

#include <array>
#include <cstring>
#include <random>

namespace baza {

namespace {

// Entries are little-endian, 64 bytes: sequence, kind, index, size, modified, changed, inode, device, check.
constexpr std::size_t checkedBytes = logEntrySize - 8;

// Writes the lowest byte first on any machine: 0x0102 in 4 bytes becomes 02 01 00 00. At most 8
// bytes, since the shift must stay below 64.
void put(unsigned char* at, std::uint64_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t take(const unsigned char* at, std::size_t bytes)
{
    std::uint64_t value = 0;
    // The cast comes before the shift because a byte promotes to int, too narrow for the upper
    // bytes.
    for (std::size_t i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return value;
}

// FNV-1a over the first 56 bytes of an entry; the stored check lies behind them and is not part of
// its own input.
std::uint64_t checkOf(const unsigned char* bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < checkedBytes; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::array<unsigned char, logEntrySize> encode(const LogEntry& entry)
{
    std::array<unsigned char, logEntrySize> bytes{};
    unsigned char* at = bytes.data();
    put(at, entry.sequence, 8);
    put(at + 8, static_cast<std::uint32_t>(entry.kind), 4);
    put(at + 12, entry.index, 4);
    put(at + 16, entry.state.size, 8);
    put(at + 24, static_cast<std::uint64_t>(entry.state.modifiedNs), 8);
    put(at + 32, static_cast<std::uint64_t>(entry.state.changedNs), 8);
    put(at + 40, entry.state.inode, 8);
    put(at + 48, entry.state.device, 8);
    // Must be the last field written, since it is computed from the bytes already placed. The
    // check member of the given entry is ignored.
    put(at + checkedBytes, checkOf(at), 8);
    return bytes;
}

std::optional<LogEntry> decode(const unsigned char* at)
{
    if (take(at + checkedBytes, 8) != checkOf(at))
        return std::nullopt;
    const auto kind = static_cast<std::uint32_t>(take(at + 8, 4));
    // A kind is accepted by range, so a new LogKind must lie between Reset and Before or its
    // entries count as damaged.
    if (kind < static_cast<std::uint32_t>(LogKind::Reset) || kind > static_cast<std::uint32_t>(LogKind::Before))
        return std::nullopt;
    LogEntry entry;
    entry.sequence = take(at, 8);
    entry.kind = static_cast<LogKind>(kind);
    entry.index = static_cast<std::uint32_t>(take(at + 12, 4));
    entry.state.size = take(at + 16, 8);
    entry.state.modifiedNs = static_cast<std::int64_t>(take(at + 24, 8));
    entry.state.changedNs = static_cast<std::int64_t>(take(at + 32, 8));
    entry.state.inode = take(at + 40, 8);
    entry.state.device = take(at + 48, 8);
    entry.check = take(at + checkedBytes, 8);
    return entry;
}

// Rounds down to full entries: 150 bytes give 128. A negative size gives 0.
std::uint64_t wholeEntries(std::int64_t size)
{
    return size < 0 ? 0 : static_cast<std::uint64_t>(size) / logEntrySize * logEntrySize;
}

// The last whole entry of an open log that ends (in whole entries) at end; nothing when there is none or it is
// damaged.
std::optional<LogEntry> lastEntry(File& log, std::uint64_t end)
{
    if (end < logEntrySize)
        return std::nullopt;
    std::array<unsigned char, logEntrySize> bytes{};
    if (!log.readAt(end - logEntrySize, bytes.data(), bytes.size()))
        return std::nullopt;
    return decode(bytes.data());
}

// A random start makes it very unlikely that a recreated log matches the sequence a reader
// remembers from the old one. The shift clears the top bit, leaving ample room to count up.
std::uint64_t randomStart()
{
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32 | device()) >> 1;
}

} // namespace

std::string changeLogPath(const std::string& databasePath)
{
    return databasePath + ".zmiany";
}

LogRead readLogFrom(const std::string& databasePath, const LogPlace& from)
{
    LogRead read;
    // An unchanged log file is not even opened; the reader keeps its place and gets no entries.
    if (FileState now; from.seen && stateOfFile(changeLogPath(databasePath), now) && now == *from.seen) {
        read.place = from;
        return read;
    }
    File log(changeLogPath(databasePath), nullptr);
    if (!log.open(File::Mode::ReadOnly)) {
        // No log yet: nothing was logged since the reader looked, unless it had seen entries before.
        read.followed = from.end == 0;
        return read;
    }
    // The state is taken before the size and contents. If a save appends in between, the recorded
    // state is merely too old and the next call looks again; taken afterwards, it could hide those
    // entries.
    if (FileState state; log.state(state))
        read.place.seen = state;
    const std::uint64_t end = wholeEntries(log.size());
    read.place.end = end;
    // From the entry the reader stopped at, to know that it is still there.
    const std::uint64_t start = from.last && from.end >= logEntrySize ? from.end - logEntrySize : from.end;
    // A log shorter than the remembered place, or a place without its last entry, cannot be
    // followed.
    if (end < from.end || (from.end > 0 && !from.last)) {
        read.followed = false;
    } else if (end > start) {
        std::vector<unsigned char> bytes(end - start);
        std::optional<LogEntry> previous;
        read.followed = log.readAt(start, bytes.data(), bytes.size());
        for (std::size_t at = 0; read.followed && at < bytes.size(); at += logEntrySize) {
            const std::optional<LogEntry> entry = decode(bytes.data() + at);
            if (!entry) {
                read.followed = false;
            } else if (at == 0 && start < from.end) {
                read.followed = entry->sequence == from.last->sequence && entry->check == from.last->check;
            } else {
                // At offset 0 this branch means the reader had no earlier entry to reread, so the
                // first sequence number may be anything; each later one must be exactly one
                // higher.
                const std::optional<LogEntry>& before = at == 0 ? from.last : previous;
                read.followed = !before || entry->sequence == before->sequence + 1;
                read.entries.push_back(*entry);
            }
            previous = entry;
        }
        read.place.last = previous;
    } else {
        read.place.last = from.last;
    }
    if (!read.followed) {
        // Entries gathered before the break are dropped, as a partial list would mislead. The
        // place still moves to the present end, so the reader can follow from there after reading
        // the database whole.
        read.entries.clear();
        read.place.last = lastEntry(log, end);
    }
    closeQuietly(log);
    return read;
}

LogPlace logEnd(const std::string& databasePath)
{
    LogPlace place;
    File log(changeLogPath(databasePath), nullptr);
    if (log.open(File::Mode::ReadOnly)) {
        if (FileState state; log.state(state))
            place.seen = state;
        place.end = wholeEntries(log.size());
        place.last = lastEntry(log, place.end);
        closeQuietly(log);
    }
    return place;
}

// Call this after the database has been written, because the closing State entry records the file
// as it is now. If the log cannot be opened, measured or trimmed, nothing is appended.
void logSave(const std::string& databasePath, File& database, const std::optional<FileState>& before,
             const std::vector<std::uint64_t>& rewritten)
{
    File log(changeLogPath(databasePath), nullptr);
    log.setCreatePermissions(permissionsBeside(databasePath));
    if (!log.open(File::Mode::OpenOrCreate))
        return;
    const std::int64_t size = log.size();
    // Checked separately because wholeEntries turns a failed size into 0, and the new entries
    // would then overwrite the log from its start.
    if (size < 0) {
        closeQuietly(log);
        return;
    }
    // A save cut short while it appended left part of an entry: the entries go where the whole ones end.
    const std::uint64_t end = wholeEntries(size);
    if (static_cast<std::uint64_t>(size) != end && !log.truncate(end)) {
        closeQuietly(log);
        return;
    }
    const std::optional<LogEntry> last = lastEntry(log, end);
    // After an empty log or a damaged last entry the numbering starts afresh, which readers of the
    // old entries notice as a break.
    std::uint64_t sequence = last ? last->sequence + 1 : randomStart();
    std::vector<unsigned char> bytes;
    const auto append = [&](LogEntry entry) {
        // Replaces the 0 that the calls below pass as sequence.
        entry.sequence = sequence++;
        const auto encoded = encode(entry);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    };
    if (before)
        append({0, LogKind::Before, 0, *before});
    else
        append({0, LogKind::Reset, 0, {}});
    for (const std::uint64_t index : rewritten)
        append({0, LogKind::Changed, static_cast<std::uint32_t>(index), {}});
    FileState after;
    // Without the state the save left, the entries explain nothing: the next reader and writer read the file whole.
    if (database.state(after))
        append({0, LogKind::State, 0, after});
    // One write carries the whole group: two rewritten indexes with a known earlier state make
    // Before, two Changed and State, 256 bytes.
    log.writeAt(end, bytes.data(), bytes.size());
    closeQuietly(log);
}

} // namespace baza
