#include "journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace baza {

namespace {

constexpr char journalMagic[8] = {'K', 'O', 'R', 'V', 'J', 'R', 'N', '3'};
// Journals of the version before the identity: played back only where every record fits.
constexpr char journalMagicWithoutIdentity[8] = {'K', 'O', 'R', 'V', 'J', 'R', 'N', '2'};
constexpr std::size_t entrySize = sizeof(std::uint64_t) + 2 * recordSize;
constexpr std::size_t identitySize = headerSize + sizeof(std::uint64_t);

// FNV-1a over the journal's bytes. The sum is written at the journal's end and compared when a journal is read back,
// so it is part of the file's format: a journal left by an earlier copy of the program must still check, and no
// library hash (std::hash, qHash) promises the same value across versions or runs, so this one stays as it is.
std::uint64_t checksum(const char* bytes, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string encode(const JournalIdentity& identity, const std::vector<JournalEntry>& entries)
{
    std::string bytes(journalMagic, sizeof(journalMagic));
    bytes.append(reinterpret_cast<const char*>(&identity.header), headerSize);
    bytes.append(reinterpret_cast<const char*>(&identity.length), sizeof(identity.length));
    const auto count = static_cast<std::uint32_t>(entries.size());
    bytes.append(reinterpret_cast<const char*>(&count), sizeof(count));
    for (const JournalEntry& entry : entries) {
        bytes.append(reinterpret_cast<const char*>(&entry.index), sizeof(entry.index));
        bytes.append(reinterpret_cast<const char*>(&entry.before), recordSize);
        bytes.append(reinterpret_cast<const char*>(&entry.after), recordSize);
    }
    const std::uint64_t sum = checksum(bytes.data(), bytes.size());
    bytes.append(reinterpret_cast<const char*>(&sum), sizeof(sum));
    return bytes;
}

struct Decoded
{
    bool hasIdentity = false;
    JournalIdentity identity;
    std::vector<JournalEntry> entries;
};

// The content of a complete journal; false when the bytes are torn or damaged.
bool decode(const std::string& bytes, Decoded& decoded)
{
    if (bytes.size() < sizeof(journalMagic))
        return false;
    decoded.hasIdentity = std::memcmp(bytes.data(), journalMagic, sizeof(journalMagic)) == 0;
    if (!decoded.hasIdentity &&
        std::memcmp(bytes.data(), journalMagicWithoutIdentity, sizeof(journalMagicWithoutIdentity)) != 0)
        return false;
    std::size_t at = sizeof(journalMagic);
    if (decoded.hasIdentity) {
        if (bytes.size() < at + identitySize)
            return false;
        std::memcpy(&decoded.identity.header, bytes.data() + at, headerSize);
        std::memcpy(&decoded.identity.length, bytes.data() + at + headerSize, sizeof(std::uint64_t));
        at += identitySize;
    }
    std::uint32_t count = 0;
    if (bytes.size() < at + sizeof(count) + sizeof(std::uint64_t))
        return false;
    std::memcpy(&count, bytes.data() + at, sizeof(count));
    at += sizeof(count);
    const std::size_t body = at + std::size_t(count) * entrySize;
    if (bytes.size() != body + sizeof(std::uint64_t))
        return false;
    std::uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + body, sizeof(sum));
    if (sum != checksum(bytes.data(), body))
        return false;
    decoded.entries.resize(count);
    for (JournalEntry& entry : decoded.entries) {
        std::memcpy(&entry.index, bytes.data() + at, sizeof(entry.index));
        std::memcpy(&entry.before, bytes.data() + at + sizeof(entry.index), recordSize);
        std::memcpy(&entry.after, bytes.data() + at + sizeof(entry.index) + recordSize, recordSize);
        at += entrySize;
    }
    return true;
}

// A record that a power cut caught half-written holds, sector by sector, the old bytes or the new ones: every
// byte is one of the two. A record of another file, or of another day, is not.
bool holdsOldOrNew(const RequestRecord& found, const JournalEntry& entry)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&found);
    const auto* before = reinterpret_cast<const unsigned char*>(&entry.before);
    const auto* after = reinterpret_cast<const unsigned char*>(&entry.after);
    for (std::size_t i = 0; i < recordSize; ++i)
        if (bytes[i] != before[i] && bytes[i] != after[i])
            return false;
    return true;
}

enum class Fit { Fits, DoesNotFit, Unreadable };

Fit fitsDatabase(const Decoded& journal, File& database)
{
    JournalIdentity now;
    if (!readIdentity(database, now))
        return Fit::Unreadable;
    if (journal.hasIdentity &&
        (now.length != journal.identity.length || std::memcmp(&now.header, &journal.identity.header, headerSize) != 0))
        return Fit::DoesNotFit;
    const std::uint64_t whole = now.length <= headerSize ? 0 : (now.length - headerSize) / recordSize;
    for (const JournalEntry& entry : journal.entries) {
        if (entry.index >= whole)
            return Fit::DoesNotFit;
        RequestRecord found;
        if (!database.readAt(recordOffset(entry.index), &found, recordSize))
            return Fit::Unreadable;
        if (!holdsOldOrNew(found, entry))
            return Fit::DoesNotFit;
    }
    return Fit::Fits;
}

// Renames without replacing: false with EEXIST when target is taken.
bool renameWithoutReplacing(const std::string& source, const std::string& target)
{
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        if (DiskObserver* observer = diskObserver())
            observer->renamed(source, target);
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the check and the rename are not one step there, but the journal's
    // owner holds the database's exclusive lock, so no other copy of the program sets a journal aside meanwhile.
    if (pathExists(target) || isSymbolicLink(target)) {
        errno = EEXIST;
        return false;
    }
    if (std::rename(source.c_str(), target.c_str()) != 0)
        return false;
    if (DiskObserver* observer = diskObserver())
        observer->renamed(source, target);
    return true;
}

bool setAside(const std::string& path, const std::string& databasePath, std::string& target)
{
    const std::string base = rejectedJournalBase(databasePath);
    for (int number = 1; number < 1000; ++number) {
        target = number == 1 ? base : base + "." + std::to_string(number);
        if (renameWithoutReplacing(path, target)) {
            syncFolderOf(target);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace

std::string journalPath(const std::string& databasePath)
{
    return databasePath + ".dziennik";
}

std::string rejectedJournalBase(const std::string& databasePath)
{
    return journalPath(databasePath) + ".odrzucony";
}

bool readIdentity(File& database, JournalIdentity& identity)
{
    const std::int64_t size = database.size();
    if (size < 0)
        return false;
    identity.length = static_cast<std::uint64_t>(size);
    identity.header = DatabaseHeader{};
    return identity.length < headerSize || database.readAt(0, &identity.header, headerSize);
}

bool writeJournal(const std::string& databasePath, const JournalIdentity& identity,
                  const std::vector<JournalEntry>& entries, FaultPlan* faults, Cause* cause)
{
    const std::string path = journalPath(databasePath);
    const std::string bytes = encode(identity, entries);
    File journal(path, faults);
    journal.setCreatePermissions(permissionsBeside(databasePath));
    const bool created = journal.open(File::Mode::CreateNew);
    bool ok = created && journal.writeAt(0, bytes.data(), bytes.size()) && journal.sync();
    if (!ok && cause)
        *cause = journal.lastCause();
    if (created) {
        try {
            journal.close();
        } catch (const IoError& error) {
            if (ok && cause)
                *cause = error.note().cause;
            ok = false;
        }
    }
    // Only a journal of this call's own is removed: a file that was there already (or a link) is not ours.
    if (!ok && created)
        removeFile(path);
    // The journal's name is on disk before any record is written: on a file system that keeps no order of its own,
    // a synced file whose folder entry was lost is no journal after a power cut.
    if (ok)
        syncFolderOf(path);
    return ok;
}

PlaybackResult playBackJournal(const std::string& databasePath, File& database, FaultPlan* faults)
{
    const std::string path = journalPath(databasePath);
    PlaybackResult result;
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        // Not the program's own: it is neither read nor removed, and no change can be saved until it is gone.
        result.outcome = Playback::Failed;
        result.notAJournal = true;
        result.journal = path;
        return result;
    }
    File journal(path, faults);
    if (!journal.open(File::Mode::ReadOnly)) {
        result.outcome = pathExists(path) ? Playback::Failed : Playback::NothingPending;
        result.cause = journal.lastCause();
        return result;
    }
    const std::int64_t size = journal.size();
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    const bool read = size >= 0 && journal.readAt(0, bytes.data(), bytes.size());
    if (!read)
        result.cause = journal.lastCause();
    closeQuietly(journal);
    result.outcome = Playback::Failed;
    if (!read)
        return result;
    Decoded decoded;
    if (!decode(bytes, decoded)) {
        // Torn while it was written: the records were not touched yet.
        if (removeFile(path))
            result.outcome = Playback::Discarded;
        return result;
    }
    switch (fitsDatabase(decoded, database)) {
    case Fit::Unreadable:
        result.cause = database.lastCause();
        return result;
    case Fit::DoesNotFit:
        if (setAside(path, databasePath, result.setAsidePath))
            result.outcome = Playback::SetAside;
        else
            result.cause = Cause::of(errno);
        return result;
    case Fit::Fits:
        break;
    }
    for (const JournalEntry& entry : decoded.entries)
        if (!database.writeAt(recordOffset(entry.index), &entry.after, recordSize)) {
            result.cause = database.lastCause();
            return result;
        }
    if (!decoded.entries.empty() && !database.sync()) {
        result.cause = database.lastCause();
        return result;
    }
    if (removeFile(path)) {
        syncFolderOf(path);
        result.outcome = Playback::Completed;
    }
    return result;
}

} // namespace baza
