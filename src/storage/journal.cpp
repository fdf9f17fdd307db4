#include "journal.h"

#include <cstring>

namespace baza {

namespace {

constexpr char journalMagic[8] = {'K', 'O', 'R', 'V', 'J', 'R', 'N', '2'};
constexpr std::size_t entrySize = sizeof(std::uint64_t) + 2 * recordSize;
constexpr std::size_t countOffset = sizeof(journalMagic);
constexpr std::size_t entriesOffset = countOffset + sizeof(std::uint32_t);

std::uint64_t checksum(const char* bytes, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string encode(const std::vector<JournalEntry>& entries)
{
    std::string bytes(entriesOffset + entries.size() * entrySize, '\0');
    std::memcpy(bytes.data(), journalMagic, sizeof(journalMagic));
    const auto count = static_cast<std::uint32_t>(entries.size());
    std::memcpy(bytes.data() + countOffset, &count, sizeof(count));
    char* at = bytes.data() + entriesOffset;
    for (const JournalEntry& entry : entries) {
        std::memcpy(at, &entry.index, sizeof(entry.index));
        std::memcpy(at + sizeof(entry.index), &entry.before, recordSize);
        std::memcpy(at + sizeof(entry.index) + recordSize, &entry.after, recordSize);
        at += entrySize;
    }
    const std::uint64_t sum = checksum(bytes.data(), bytes.size());
    bytes.append(reinterpret_cast<const char*>(&sum), sizeof(sum));
    return bytes;
}

// The entries of a complete journal; false when the bytes are torn or damaged.
bool decode(const std::string& bytes, std::vector<JournalEntry>& entries)
{
    if (bytes.size() < entriesOffset + sizeof(std::uint64_t) ||
        std::memcmp(bytes.data(), journalMagic, sizeof(journalMagic)) != 0)
        return false;
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + countOffset, sizeof(count));
    const std::size_t body = entriesOffset + std::size_t(count) * entrySize;
    if (bytes.size() != body + sizeof(std::uint64_t))
        return false;
    std::uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + body, sizeof(sum));
    if (sum != checksum(bytes.data(), body))
        return false;
    entries.resize(count);
    const char* at = bytes.data() + entriesOffset;
    for (JournalEntry& entry : entries) {
        std::memcpy(&entry.index, at, sizeof(entry.index));
        std::memcpy(&entry.before, at + sizeof(entry.index), recordSize);
        std::memcpy(&entry.after, at + sizeof(entry.index) + recordSize, recordSize);
        at += entrySize;
    }
    return true;
}

} // namespace

std::string journalPath(const std::string& databasePath)
{
    return databasePath + ".dziennik";
}

bool writeJournal(const std::string& databasePath, const std::vector<JournalEntry>& entries, FaultPlan* faults)
{
    const std::string path = journalPath(databasePath);
    const std::string bytes = encode(entries);
    File journal(path, faults);
    bool ok =
        journal.open(File::Mode::CreateTruncate) && journal.writeAt(0, bytes.data(), bytes.size()) && journal.sync();
    try {
        journal.close();
    } catch (const IoError&) {
        ok = false;
    }
    if (!ok)
        removeFile(path);
    return ok;
}

bool recoverJournal(const std::string& databasePath, File& database, FaultPlan* faults)
{
    const std::string path = journalPath(databasePath);
    File journal(path, faults);
    if (!journal.open(File::Mode::ReadOnly))
        return !pathExists(path);
    const std::int64_t size = journal.size();
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    const bool read = size >= 0 && journal.readAt(0, bytes.data(), bytes.size());
    closeQuietly(journal);
    if (!read)
        return false;
    std::vector<JournalEntry> entries;
    if (decode(bytes, entries)) {
        for (const JournalEntry& entry : entries)
            if (!database.writeAt(recordOffset(entry.index), &entry.after, recordSize))
                return false;
        if (!entries.empty() && !database.sync())
            return false;
    }
    return removeFile(path);
}

} // namespace baza
