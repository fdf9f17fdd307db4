// The steps every operation on the database shares: the open under the file's lock, with a journal left by a crash
// played back first, and the notes of a refused open.
#pragma once

#include "record_store.h"

namespace baza {

enum class Access { Read, Write };
// Warned: refused, and the note that says why has been given.
// Cancelled: the clerk stopped the wait for another PC; nothing more is said.
// Missing: the database file is not there any more (removed, moved or renamed since the login).
enum class Opened { Ok, Failed, Busy, ReadOnly, Warned, Cancelled, Missing };

// Opens the database and takes its lock: shared to read, exclusive to write. A journal left by a crash is played
// back before the operation sees any record.
Opened openLocked(File& file, const StoreContext& ctx, Access access);

// Gives the note of a refused open; true when it was such a refusal (also one noted already, or cancelled).
bool noteRefused(const StoreContext& ctx, Opened opened);

// The same store with its notes going to deferred.
StoreContext deferringTo(const StoreContext& ctx, StorageNotices& deferred);

} // namespace baza
