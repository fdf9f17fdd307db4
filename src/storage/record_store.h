// The operations on the applications of the open database. Each opens the file, walks it and closes it, and shows
// its warnings only after the file is closed, so no lock waits for the clerk's OK.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "file.h"
#include "notices.h"
#include "records.h"

namespace baza {

// What every operation works on: the database file, where to show warnings, and the test seam.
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
    // Added, but something is off that the clerk should know (the header's last number was not saved): the text
    // to show after the application is confirmed.
    std::string notice;
};

// Pending: the write failed and could not be taken back; the change stays in the journal and the next operation on
// the file completes it (its warning says so).
enum class ChangeOutcome { Changed, ChangedElsewhere, Vanished, KeyTaken, Refused, Failed, Pending };

enum class OpenStatus { Found, Missing, Busy };

struct OpenedRecord
{
    OpenStatus status = OpenStatus::Missing;
    RequestRecord record;
    std::uint64_t index = 0;
};

inline constexpr const char* warningWrite = "Blad zapisu ! ";
inline constexpr const char* warningReadWrite = "Blad zapisu/odczytu ! ";
inline constexpr const char* warningFull = "Baza jest pełna: nie można dodać więcej wniosków. Utwórz nową bazę !";
inline constexpr const char* warningBusy = "Baza jest używana na innym stanowisku. Spróbuj ponownie za chwilę.";
inline constexpr const char* warningReadOnly = "Baza jest tylko do odczytu: nie można w niej niczego zapisać.";
inline constexpr const char* warningBeingChanged =
    "Baza jest właśnie zmieniana na innym stanowisku. Spróbuj ponownie za chwilę.";
inline constexpr const char* warningUnfinishedChange =
    "W bazie jest niedokończona zmiana (z dziennika zmian), której nie udało się teraz dokończyć, więc baza nie "
    "zostanie odczytana ani zmieniona, dopóki to się nie uda. Spróbuj ponownie za chwilę.";
inline constexpr const char* warningChangePending =
    "Zmiana jest zachowana w dzienniku zmian obok bazy i zostanie dokończona przy następnym odczycie bazy, na tym "
    "lub innym stanowisku, zanim ktokolwiek ją zobaczy.";
inline constexpr const char* noticeNumberNotSaved =
    "Wniosek jest zapisany w bazie, ale nie udało się zapisać w niej numeru ostatniego wniosku: etykieta ostatniego "
    "numeru może pokazywać wcześniejszy numer, dopóki nie zostanie dodany następny wniosek.";
inline constexpr const char* noticeCloseFailed =
    "Wniosek jest zapisany w bazie, ale zamknięcie pliku bazy zgłosiło błąd:";

DuplicateResult findDuplicate(const StoreContext& ctx, std::string_view firstName, std::string_view lastName,
                              std::string_view birthDate, std::string_view school, std::string_view numberText);
bool appendRecord(const StoreContext& ctx, DatabaseHeader& header, const RequestRecord& record,
                  std::string_view numberText);
std::optional<RequestRecord> readByKey(const StoreContext& ctx, const RecordKey& key);
bool readAll(const StoreContext& ctx, const RecordHandler& handle);
bool searchRecords(const StoreContext& ctx, const SearchCriteria& criteria, const RecordHandler& handle);
// onFailure runs after the warning when a step failed (the register window closes there).
bool updateByKey(const StoreContext& ctx, const RecordKey& key, std::string_view numberText,
                 const RecordValues& newValues, const std::function<void()>& onFailure);

bool readAllIndexed(const StoreContext& ctx, const IndexedRecordHandler& handle);
bool searchRecordsIndexed(const StoreContext& ctx, const SearchCriteria& criteria, const IndexedRecordHandler& handle);
// One record by its position; nothing when the file has no whole record there or it cannot be read.
std::optional<RequestRecord> readRecordAt(const StoreContext& ctx, std::uint64_t index);

// The record that a list row shows: the one at hint when it still holds key, otherwise the last record with key
// (as readByKey finds it). The caller passes as hint the position of the last row with that key, so both ways
// give the same record. Busy when another PC holds the file; its warning has been shown then.
OpenedRecord openRecord(const StoreContext& ctx, const RecordKey& key, std::optional<std::uint64_t> hint);

// The duplicate check and the append under one exclusive lock, so two PCs can never store the same child or
// number. The append goes where the file ends under the lock, the header written is the file's own with the new
// number, and header takes that number. NotChecked: some record could not be read, nothing stored. Refused: the
// file is full, read-only or in use elsewhere. Every warning has been shown; the information boxes are the caller's.
AddResult addRecord(const StoreContext& ctx, DatabaseHeader& header, const RequestRecord& record,
                    std::string_view numberText);

// Rewrites the records with key only if the last of them is still, byte for byte, opened (what the page showed),
// and the new values' key is no other application's; the check and the write under one exclusive lock, the
// write whole-or-nothing through the journal. Failed: a step failed (warning shown, onFailure run).
ChangeOutcome changeRecord(const StoreContext& ctx, const RecordKey& key, const RequestRecord& opened,
                           std::string_view numberText, const RecordValues& newValues,
                           const std::function<void()>& onFailure);

// The header's last number as the file holds it now, under the shared lock; nothing when it cannot be read.
std::optional<std::string> readLastNumber(const StoreContext& ctx);

// What the clerk is told when the database file has gone from its folder since the login.
std::string databaseMissingWarning(const std::string& path);

// Whether the database file can be opened for writing (false for a read-only file, share or medium).
bool isWritable(const std::string& path);

} // namespace baza
