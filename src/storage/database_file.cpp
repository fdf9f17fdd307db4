/*
 * Makes a new database file that holds nothing but its header, and reads that header back for the
 * login checks. Creation fills the caller's header in memory, then writes, syncs and closes the
 * file, in that order, and deletes it again if one of these steps fails. The two checks at the end
 * work on a header already in memory: its fixed texts are compared as plain text, its password in
 * scrambled form.
 */
#include "database_file.h"

#include <cstdio>
#include <optional>

namespace baza {

namespace {

// The header checks compare the length byte itself, so a damaged length never passes.
template <std::size_t N> bool plainIs(const ShortText<N>& field, std::string_view text)
{
    return field.length == text.size() && field.stored() == text;
}

} // namespace

bool createDatabaseFile(const std::string& path, std::string_view password, DatabaseHeader& header, FaultPlan* faults)
{
    header = DatabaseHeader{};
    storePlain(header.magic, "korve");
    storePlain(header.version, "100");
    storeField(header.password, password);
    storePlain(header.lastNumber, "0");

    File file(path, faults);
    const auto slash = path.find_last_of('/');
    // Keeping the slash gives "/data/" for "/data/a.db" and "/" for "/a.db", where cutting before
    // it would leave an empty folder name; "a.db" alone gives ".".
    file.setCreatePermissions(permissionsForNewIn(slash == std::string::npos ? "." : path.substr(0, slash + 1)));
    // Leaving here skips the removal below, so a file that was already at path stays untouched.
    if (!file.open(File::Mode::CreateNew))
        return false;
    bool ok = file.writeAt(0, &header, headerSize);
    ok = ok && file.sync();
    try {
        file.close();
    } catch (const IoError&) {
        // A failed close counts like a failed write: the new file is then removed.
        ok = false;
    }
    if (!ok)
        std::remove(path.c_str());
    else
        syncFolderOf(path);
    return ok;
}

void readHeader(const std::string& path, DatabaseHeader& header, FaultPlan* faults, int lockTimeoutMs)
{
    File file(path, faults);
    DatabaseHeader read;
    // Read-only, so a database on a read-only file, share or medium can still be logged in to.
    const bool opened = file.open(File::Mode::ReadOnly);
    if (opened) {
        const LockResult locked = file.lock(LockKind::Shared, lockTimeoutMs);
        std::optional<Note> refused;
        if (locked == LockResult::Busy)
            refused = Note{Problem::HeaderBusy, {}, path, 0};
        else if (locked == LockResult::Failed || !file.readAt(0, &read, headerSize))
            refused = Note{Problem::HeaderUnreadable, file.lastCause(), path, 0};
        if (refused && (refused->problem == Problem::HeaderBusy || refused->cause.known())) {
            closeQuietly(file);
            throw IoError(*refused);
        }
    }
    // This is also where a failed open is reported: without a descriptor, close raises IoError
    // with the cause that open recorded.
    file.close();
    // Copied only after the close, so a raised error leaves the caller's header as it was.
    header = read;
}

bool headerIsValid(const DatabaseHeader& header)
{
    return plainIs(header.version, "100") && plainIs(header.magic, "korve");
}

bool passwordMatches(const DatabaseHeader& header, std::string_view typedPassword)
{
    return storedEquals(header.password, scrambleText(typedPassword));
}

} // namespace baza
