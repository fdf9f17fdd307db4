// The open register: the database of one year that a login opened, with its header, the access it gave, its school
// list and every operation that the windows run on it. Each operation returns what happened (and, for a failure,
// what storage said about it) and shows nothing; the windows word and show it. Made by a login, gone at logout.
#pragma once

#include <QObject>
#include <mutex>
#include <thread>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/list_export.h"
#include "session/school_names.h"
#include "session/statistics.h"
#include "storage/record_mirror.h"
#include "storage/field_table.h"
#include "storage/record_store.h"
#include "storage/school_list.h"

namespace session {

// What storage said during one operation, in the order it said it, for the windows to word and show.
using StorageNotes = std::vector<baza::Note>;

// Keeps what storage says during one operation instead of showing it.
class NoteCollector final : public baza::StorageNotices
{
public:
    void note(const baza::Note& note) override { notes.push_back(note); }

    StorageNotes notes;
};

enum class Access { Full, Guest };

// Why the session refused an operation before touching any file.
enum class Refusal {
    None,
    // The database file may only be read (a read-only file, share or medium).
    ReadOnly,
    // The database's folder takes no new file, so a change (which needs its journal there) cannot be saved.
    FolderReadOnly,
    // A guest only searches.
    Guest,
};

// Where the register lives and the test seams of its files.
struct Place
{
    // With its trailing "/".
    std::string dataDir;
    std::string databaseFileName;
    baza::FaultPlan* faults = nullptr;
    // How long an operation waits for another PC when nobody decides it (see StoreContext).
    int lockTimeoutMs = 3000;

    std::string databasePath() const { return dataDir + databaseFileName; }
    std::string schoolListPath() const { return dataDir + "szkoly.dbp"; }
};

class RegisterSession;

enum class LoginOutcome {
    NoDatabase,
    // The header could not be read: failure says why.
    Unreadable,
    // The header is not a database's: nothing is opened.
    Damaged,
    // The password does not match: the session is a guest's, to be kept if the clerk wants to work as one.
    WrongPassword,
    // The school list could not be read whole: a part of it must never be saved back, so the program ends (the
    // clerk's session is there for what the login shows before it ends).
    SchoolListUnreadable,
    // Reading the school list raised failure: the login does not go on (the session is there for the last
    // number that the login shows).
    SchoolListFailed,
    LoggedIn,
};

struct Login
{
    LoginOutcome outcome = LoginOutcome::NoDatabase;
    // A guest's for WrongPassword, the clerk's for LoggedIn and the school list's failures, none otherwise.
    std::unique_ptr<RegisterSession> session;
    // What the header read said when the database could not be read, and what the school list's read said.
    StorageNotes notes;
    // The file's read-only state as the login found it, also for a damaged header (the caption says it).
    bool readOnly = false;
    bool folderReadOnly = false;
    std::exception_ptr failure;
};

struct Added
{
    Refusal refused = Refusal::None;
    baza::AddResult result;
    StorageNotes notes;
    // An error raised on the way (shown after the notes), or none.
    std::exception_ptr failure;
};

struct Opened
{
    baza::OpenedRecord record;
    StorageNotes notes;
    // An error raised on the way (shown after the notes), or none.
    std::exception_ptr failure;
};

// Whether a changed key is another application's.
enum class KeyCheck { Free, Taken, Unknown };

struct CheckedKey
{
    KeyCheck check = KeyCheck::Free;
    StorageNotes notes;
    // An error raised on the way (shown after the notes), or none.
    std::exception_ptr failure;
};

struct Changed
{
    Refusal refused = Refusal::None;
    baza::ChangeOutcome outcome = baza::ChangeOutcome::Failed;
    StorageNotes notes;
    // An error raised on the way (shown after the notes), or none.
    std::exception_ptr failure;
};

struct SchoolsChanged
{
    Refusal refused = Refusal::None;
    baza::SchoolChangeOutcome outcome = baza::SchoolChangeOutcome::Failed;
    StorageNotes notes;
    // An error raised on the way (shown after the notes), or none.
    std::exception_ptr failure;
};

struct SchoolsRead
{
    baza::SchoolLoad load;
    StorageNotes notes;
    // An error raised on the way (shown after the notes), or none.
    std::exception_ptr failure;
};

struct Exported
{
    Refusal refused = Refusal::None;
    ListCsv csv;
};

struct Counted
{
    Refusal refused = Refusal::None;
    Statistics statistics;
};

struct DayCopy
{
    // Empty when the copy was made or was not needed.
    QString warning;
};

class RegisterSession : public QObject
{
    Q_OBJECT
public:
    // Reads the header of the chosen database and checks the password; the clerk's session also reads the school
    // list. password is the stored (Windows-1250) bytes as typed.
    static Login logIn(const Place& place, const std::string& password);
    ~RegisterSession() override;

    Access access() const { return m_access; }
    bool isGuest() const { return m_access == Access::Guest; }
    bool readOnly() const { return m_readOnly; }
    bool folderReadOnly() const { return m_folderReadOnly; }
    const Place& place() const { return m_place; }
    const baza::DatabaseHeader& header() const { return m_header; }
    // The last number as this PC last saw it in the file.
    QString lastNumber() const;
    SchoolNames& schools() { return m_schools; }
    // The school names, read from the file first when another PC held the list at the last read.
    const QStringList& schoolNames();

    // Why a save of each kind would be refused now, before anything is checked (None: it may go on).
    Refusal mayAdd() const;
    Refusal mayChange() const;
    Refusal mayChangeSchools() const;
    // The file or its folder was found to take no writes (or takes them again).
    void setReadOnly(bool readOnly, bool folderReadOnly);
    // Test seam for the file steps of every operation.
    void setFaultPlan(baza::FaultPlan* faults) { m_place.faults = faults; }

    // How long waits for another PC go on: the windows let the clerk decide (see baza::LockWait).
    void setLockWait(baza::LockWait* wait) { m_wait = wait; }
    // The store of this database, for the operations that take it.
    baza::StoreContext store(baza::StorageNotices& notices) const;

    // Whether this PC saved something since the day's copy was taken.
    bool savedSinceDayCopy() const { return m_savedSinceDayCopy; }

    // recordsChanged waits while a hold lives, and is sent when the last hold ends: a window shows what an
    // operation did before the list follows it.
    class Hold
    {
    public:
        explicit Hold(RegisterSession& session);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        RegisterSession& m_session;
    };

    Added add(const baza::RequestRecord& record, std::string_view number);
    // The application of a list row: at position while it still holds key, otherwise the last with key.
    Opened open(const baza::RecordKey& key, std::optional<std::uint64_t> position);
    // Whether newKey, changed from openedKey, is another application's.
    CheckedKey checkKey(const baza::RecordKey& openedKey, const baza::RecordKey& newKey, std::string_view number);
    // Saves the opened application with newValues, when nobody changed it since it was opened.
    Changed change(const baza::RecordKey& key, const baza::RequestRecord& opened, std::string_view number,
                   const baza::RecordValues& newValues);
    // What the list shows of every application, or of those matching criteria, in file order, through the store's
    // notices: from the copy in memory, which reads only what changed in the file since the last operation. A list
    // of every application also gathers usedValues.
    baza::Walked listRows(baza::StoreContext store, const baza::SummaryHandler& handle);
    baza::Walked search(baza::StoreContext store, const baza::SearchCriteria& criteria,
                        const baza::SummaryHandler& handle);
    // Every field of the applications behind the listed rows, for a spreadsheet; a guest takes only what the list
    // shows (listedRowsCsv), never the fields of applications he may not open. What storage said is in the
    // export's failure.
    Exported exportList(const ListedRows& rows);
    // The year's counts in one walk of the file; a guest gets none (they count what is in every application).
    Counted statistics(const QString& databaseYear);
    // The header's last number read again, quietly (a hint: nothing is said when it cannot be read).
    void refreshLastNumber();
    // Looks, quietly and cheaply, whether another PC changed the applications, the last number or the school list
    // since this PC last looked (the file's state, the change log's new entries and the records they name, the
    // school list's state), and sends the signals of what changed. Not while a hold lives: the clerk is reading how
    // a save ended.
    void followFiles();
    // The values that the applications hold in a free-text field which the form offers as the clerk types (the
    // decision and the reason for examination; nothing for the other fields), most frequent first, as the last
    // walk of listRows found them.
    QStringList usedValues(baza::Field field) const;
    // The stored bytes of the applicant of the record at a position of the file, as this PC last read it (empty
    // when it is not known): what the list's quick filter looks in besides the list's own columns.
    std::string_view applicantAt(std::uint64_t position) const { return m_mirror->applicant(position); }

    // Reads the school list file; a missing file is an empty list.
    SchoolsRead readSchools();
    // Applies edit to the list as the file holds it now and saves it.
    SchoolsChanged changeSchools(const std::function<bool(SchoolNames&)>& edit);

    // The day's first login copies the data files aside, in the background: the list shows and the clerk works
    // while it copies (under the database's shared lock, so a save waits for the copy's end). dayCopied tells how
    // it ended.
    void startDayCopy(const QDate& today);
    // Waits for the copy that startDayCopy began, if it still runs, and sends its dayCopied now.
    void finishDayCopy();
    // After this PC's saves the copy is taken again; progress is told of a large copy.
    DayCopy copyTodaysWork(const QDate& today, const std::function<void(std::uint64_t, std::uint64_t)>& progress);

signals:
    // The applications in the file may have changed: a list shows them again.
    void recordsChanged();
    // Another PC changed the applications (found by followFiles): a list of the whole register shows them again.
    void recordsChangedElsewhere();
    void lastNumberChanged(const QString& number);
    void schoolsChanged();
    // What the register allows changed (the file became read-only, or writable again).
    void accessChanged();
    // A walk of listRows found other usedValues.
    void usedValuesChanged();
    // The day's first copy ended; warning is empty when it was made or was not needed.
    void dayCopied(const QString& warning);

private:
    RegisterSession(const Place& place, Access access);
    void announce(bool records, bool number);
    void readLastNumberQuietly();
    // The store for a look that nobody waits for: a short wait for another PC, no question, no step of the test
    // seam spent.
    baza::StoreContext quietStore(baza::StorageNotices& notices) const;

    Place m_place;
    Access m_access;
    bool m_readOnly = false;
    bool m_folderReadOnly = false;
    bool m_savedSinceDayCopy = false;
    baza::DatabaseHeader m_header{};
    SchoolNames m_schools;
    baza::LockWait* m_wait = nullptr;
    // The applications as this PC last read them (see RecordMirror): every operation's store carries it.
    std::unique_ptr<baza::RecordMirror> m_mirror = std::make_unique<baza::RecordMirror>();
    // The school list file as this PC last read it, to see another PC's change.
    std::optional<baza::FileState> m_schoolsSeen;
    int m_holds = 0;
    bool m_recordsPending = false;
    QStringList m_usedDecisions;
    QStringList m_usedReasons;
    // The day's first copy while it runs, and how it ended until dayCopied is sent.
    std::thread m_dayCopy;
    std::mutex m_dayCopyLock;
    std::optional<DayCopy> m_dayCopyResult;
};

} // namespace session
