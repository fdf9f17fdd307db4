// The operations on the applications of the open database. Each opens the file, walks it and closes it, and gives
// its notes only after the file is closed, so no lock waits for the clerk's OK.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "file.h"
#include "notices.h"
#include "records.h"

namespace baza {

class RecordMirror;
struct RecordSummary;

// What every operation works on: the database file, where its notes go, and the test seam.
struct StoreContext
{
    std::string path;
    StorageNotices& notices;
    FaultPlan* faults = nullptr;
    // Every operation holds the file's lock while it runs, and a change goes through the journal; only the
    // benchmark turns both off, to measure what they cost.
    bool locking = true;
    // How long an operation waits for another PC to finish before it gives up, when nobody decides it (wait).
    int lockTimeoutMs = 3000;
    // Decides how long a wait for another PC goes on (the windows: until the lock comes or the clerk presses
    // "Anuluj"); an operation whose wait was cancelled does nothing and says nothing more.
    LockWait* wait = nullptr;
    // The open register's copy of the applications in memory: the operations that can answer from it catch it up
    // with the file under their lock and read only what changed (see record_mirror.h). Without one they walk the
    // file.
    RecordMirror* mirror = nullptr;
    // A reader that meets a journal left by a crash completes the change first. Another year's database, which
    // this program only looks into, is never written: a reader of it that meets a journal reads nothing (noted as
    // BeingChanged) and leaves the journal to whoever logs in to that year.
    bool settlesJournal = true;
};

struct RecordKey
{
    std::string firstName;
    std::string lastName;
    std::string birthDate;
    std::string school;
};

struct SearchCriteria
{
    std::string lastName;
    std::string firstName;
    std::string school;
    std::string birthDate = "1980-01-01";
    std::string number;
    std::string status;
};

struct DuplicateResult
{
    long personIndex = -1;
    bool numberTaken = false;
    // False when some whole record could not be read, so a duplicate may have been missed.
    bool complete = true;
};

using RecordHandler = std::function<void(const RequestRecord&)>;
// Also hands over the record's position in the file (0 for the first record).
using IndexedRecordHandler = std::function<void(std::uint64_t index, const RequestRecord&)>;

enum class AddOutcome { Added, SamePerson, NumberTaken, NotChecked, Refused, Failed };

struct AddResult
{
    AddOutcome outcome = AddOutcome::Failed;
    // The file's last number after the operation (empty when the header could not be read).
    std::string lastNumber;
    // Added, but something is off that the clerk should know (the header's last number was not saved, or the
    // close failed): the note to show after the application is confirmed.
    std::optional<Note> notice;
};

// Pending: the write failed and could not be taken back; the change stays in the journal and the next operation on
// the file completes it (its note says so).
enum class ChangeOutcome { Changed, ChangedElsewhere, Vanished, KeyTaken, Refused, Failed, Pending };

enum class OpenStatus { Found, Missing, Busy };

struct OpenedRecord
{
    OpenStatus status = OpenStatus::Missing;
    RequestRecord record;
    std::uint64_t index = 0;
};

// How far a walk of the database got. Part: the file was read, but a chunk of it could not be, or its last record
// is not whole; the records read were handed over. Nothing: the walk read no record (another PC held the file, a
// change cut short could not be completed first, the file is gone or could not be opened). Cancelled: the clerk
// stopped the wait for another PC; nothing was read and nothing more is said.
enum class Walked { Whole, Part, Nothing, Cancelled };

// The last record of the person (its position) and whether the number is another application's, as the change
// of an application checks them first; not complete when some whole record could not be read.
DuplicateResult findDuplicate(const StoreContext& ctx, std::string_view firstName, std::string_view lastName,
                              std::string_view birthDate, std::string_view school, std::string_view numberText);
// Every record in file order; a chunk that cannot be read is skipped (and noted), the walk goes on.
Walked readAll(const StoreContext& ctx, const RecordHandler& handle);
Walked readAllIndexed(const StoreContext& ctx, const IndexedRecordHandler& handle);
// The same with a file of several chunks walked in two halves at once, the second on a thread of its own, for work
// on a record that touches nothing of another record's: handle(half, index, record) is called from both threads at
// once (half 0 and 1), each half's records in file order.
using HalvesHandler = std::function<void(int half, std::uint64_t index, const RequestRecord&)>;
Walked readAllInHalves(const StoreContext& ctx, const HalvesHandler& handle);
// The records that match every criterion given.
Walked searchRecordsIndexed(const StoreContext& ctx, const SearchCriteria& criteria,
                            const IndexedRecordHandler& handle);
// The same two with what the list shows of each record, from the copy in memory when the store has one.
using SummaryHandler = std::function<void(std::uint64_t index, const RecordSummary&)>;
Walked listSummaries(const StoreContext& ctx, const SummaryHandler& handle);
Walked searchSummaries(const StoreContext& ctx, const SearchCriteria& criteria, const SummaryHandler& handle);

// The record that a list row shows: the one at hint when it still holds key, otherwise the last record with key
// (as a walk of the file finds it). The caller passes as hint the position of the last row with that key, so both ways
// give the same record. Busy when another PC holds the file, or another refusal; its note has been given then.
OpenedRecord openRecord(const StoreContext& ctx, const RecordKey& key, std::optional<std::uint64_t> hint);

// The duplicate check and the append under one exclusive lock, so two PCs can never store the same child or
// number. The append goes where the file ends under the lock, the header written is the file's own with the new
// number, and header takes that number. NotChecked: some record could not be read, nothing stored. Refused: the
// file is full, read-only or in use elsewhere. Every note has been given; the information boxes are the caller's.
AddResult addRecord(const StoreContext& ctx, DatabaseHeader& header, const RequestRecord& record,
                    std::string_view numberText);

// Rewrites the records with key only if the last of them is still, byte for byte, opened (what the page showed),
// and the new values' key is no other application's; the check and the write under one exclusive lock, the
// write whole-or-nothing through the journal. Failed: a step failed (note given, onFailure run).
ChangeOutcome changeRecord(const StoreContext& ctx, const RecordKey& key, const RequestRecord& opened,
                           std::string_view numberText, const RecordValues& newValues,
                           const std::function<void()>& onFailure);

// What another PC changed since the store's copy in memory last looked, found under the shared lock from the file's
// state and the change log. looked: the file could be opened and locked; changed: the copy caught up with a change
// (never said of a file that cannot be read whole: the operations say that when the clerk works with it).
struct Followed
{
    bool looked = false;
    bool changed = false;
    // The header's last number, empty when it could not be read.
    std::string lastNumber;
};
Followed followChanges(const StoreContext& ctx);

// The header's last number as the file holds it now, under the shared lock; nothing when it cannot be read.
std::optional<std::string> readLastNumber(const StoreContext& ctx);

// Whether the database file can be opened for writing (false for a read-only file, share or medium).
bool isWritable(const std::string& path);

} // namespace baza
