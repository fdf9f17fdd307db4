// The journal of a change in place: played back only into the file it was written for, never through a link,
// with the database's permissions; and no warning of any operation is shown while a lock is held.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/journal.h"
#include "storage/record_store.h"
#include "storage/school_list.h"
#include "support/child_process.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"

using namespace baza;
using namespace testing_support;

namespace {

std::vector<RequestRecord> numbered(int count)
{
    std::vector<RequestRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back(makeRecord("DZIECKO" + std::to_string(i), "NOWAK", "2015-01-01", "SP 1", std::to_string(i)));
    return records;
}

RequestRecord changed(const RequestRecord& record)
{
    RecordValues values = recordValues(record);
    values.remarks = "PO ZMIANIE";
    return buildRecord(values, fieldText(record.number));
}

void writeJournalFor(const std::string& path, std::uint64_t index, const RequestRecord& before,
                     const RequestRecord& after)
{
    ASSERT_TRUE(writeJournalOf(path, {JournalEntry{index, before, after}}));
}

unsigned modeOf(const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0u;
}

class Journal : public ::testing::Test
{
protected:
    void SetUp() override { writeDatabase(path, "pw", records); }
    StoreContext ctx() { return StoreContext{path, notices}; }
    // Reads the whole file the way the list does; the number of records handed over.
    int readEverything()
    {
        int count = 0;
        readAll(ctx(), [&](const RequestRecord&) { ++count; });
        return count;
    }

    TempDir dir;
    std::string path = dir.file("2026.dbx");
    std::vector<RequestRecord> records = numbered(10);
    RecordingNotices notices;
};

} // namespace

// A journal is played back where it fits: the record holds the old bytes, the new ones (its removal was lost after
// the change was confirmed), or a mix of the two sector by sector (a power cut during the write).
TEST_F(Journal, PlayedBackWhereTheRecordHoldsItsOldOrNewBytes)
{
    const RequestRecord before = records[4];
    const RequestRecord after = changed(before);
    const std::string newBytes = recordBytes(after);
    const std::string oldBytes = recordBytes(before);
    const std::string torn = newBytes.substr(0, 512) + oldBytes.substr(512);
    for (const std::string& found : {oldBytes, newBytes, torn}) {
        writeDatabase(path, "pw", records);
        writeJournalFor(path, 4, before, after);
        std::string bytes = readBytes(path);
        bytes.replace(recordOffset(4), recordSize, found);
        writeBytes(path, bytes);
        notices.notes.clear();
        EXPECT_EQ(readEverything(), 10);
        EXPECT_TRUE(readBytes(path).substr(recordOffset(4), recordSize) == newBytes);
        EXPECT_FALSE(fileExists(journalPath(path)));
        EXPECT_TRUE(notices.notes.empty());
    }
}

// Reproduced in the office: a change stopped after its journal was written, then yesterday's copy of the database
// put back. The journal belongs to another file: it is set aside and the copy is used as it is.
TEST_F(Journal, AJournalThatDoesNotFitIsSetAsideAndNeverApplied)
{
    const std::string restored = dir.file("copy.dbx");
    writeDatabase(restored, "pw", numbered(3));
    const struct
    {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"the database put back from a shorter copy",
         [&] {
             writeJournalFor(path, 6, records[6], changed(records[6]));
             writeBytes(path, readBytes(restored));
         }},
        {"a header that changed since (another number given)",
         [&] {
             writeJournalFor(path, 2, records[2], changed(records[2]));
             std::string bytes = readBytes(path);
             bytes[22] ^= 1;
             writeBytes(path, bytes);
         }},
        {"a record that holds neither the old nor the new bytes",
         [&] { writeJournalFor(path, 2, records[3], changed(records[3])); }},
        {"a record beyond the end of the file", [&] { writeJournalFor(path, 10, records[3], changed(records[3])); }},
    };
    int setAside = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeDatabase(path, "pw", records);
        c.prepare();
        const std::string before = readBytes(path);
        notices.notes.clear();
        readEverything();
        EXPECT_TRUE(readBytes(path) == before) << "the file is used as it is";
        EXPECT_FALSE(fileExists(journalPath(path)));
        ++setAside;
        const std::string target = rejectedJournalBase(path) + (setAside == 1 ? "" : "." + std::to_string(setAside));
        EXPECT_TRUE(fileExists(target)) << "an earlier journal set aside is never overwritten";
        EXPECT_EQ(notices.notes, std::vector<Note>{Note(Problem::JournalSetAside, {}, target)});
    }
}

// A reader that finds a journal and cannot have the lock to play it back reads nothing: the record may be
// half-changed until then.
TEST_F(Journal, AReaderThatCannotPlayItBackReadsNothing)
{
    writeJournalFor(path, 4, records[4], changed(records[4]));
    File otherPc(path, nullptr);
    ASSERT_TRUE(otherPc.open(File::Mode::ReadOnly));
    ASSERT_EQ(otherPc.lock(LockKind::Shared, 0), LockResult::Held);
    StoreContext store = ctx();
    store.lockTimeoutMs = 50;
    int handed = 0;
    EXPECT_EQ(readAll(store, [&](const RequestRecord&) { ++handed; }), Walked::Nothing);
    EXPECT_EQ(handed, 0);
    EXPECT_EQ(notices.notes, std::vector<Note>{Problem::BeingChanged});
    otherPc.close();
    notices.notes.clear();
    EXPECT_EQ(readEverything(), 10);
    EXPECT_TRUE(notices.notes.empty());
    EXPECT_FALSE(fileExists(journalPath(path)));
}

// Anyone who can write the shared folder could plant a link where the program's own file belongs; the next change
// would write the child's records wherever it points. Every such file is refused, nothing is created there, and
// one warning says which file is in the way. A folder or a FIFO under the journal's name is refused the same way.
TEST_F(Journal, ALinkOrAnotherKindOfFileWhereAFileOfTheProgramBelongsIsRefused)
{
    const std::string target = dir.file("gdzie-indziej");
    const std::string schools = dir.file("szkoly.dbp");
    const auto change = [&] {
        return changeRecord(ctx(), {"DZIECKO1", "NOWAK", "2015-01-01", "SP 1"}, records[1], "1",
                            recordValues(changed(records[1])), {}) == ChangeOutcome::Changed;
    };
    const auto add = [&] {
        DatabaseHeader header;
        return addRecord(ctx(), header, makeRecord("NOWE", "DZIECKO", "2015-01-01", "SP 1", "77"), "77").outcome ==
               AddOutcome::Added;
    };
    const struct
    {
        const char* name;
        std::string path;
        std::function<void(const std::string&)> plant;
        std::function<bool()> save;
        Note note;
    } cases[] = {
        {"a link as the journal", journalPath(path),
         [&](const std::string& at) { ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0); }, change,
         Note(Problem::JournalNotUsable, {}, journalPath(path))},
        {"a folder as the journal", journalPath(path),
         [&](const std::string& at) { ASSERT_EQ(::mkdir(at.c_str(), 0700), 0); }, add,
         Note(Problem::JournalNotUsable, {}, journalPath(path))},
        {"a FIFO as the journal", journalPath(path),
         [&](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, change,
         Note(Problem::JournalNotUsable, {}, journalPath(path))},
        {"a link as the school list's lock", schoolLockPath(schools),
         [&](const std::string& at) { ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0); },
         [&] { return saveSchools(schools, {scrambleText("SP 1")}, notices); },
         Note(Problem::ReadWrite, Cause::of(ELOOP))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeDatabase(path, "pw", records);
        const std::string before = readBytes(path);
        c.plant(c.path);
        notices.notes.clear();
        bool saved = true;
        try {
            saved = c.save();
        } catch (const IoError&) {
            saved = false;
        }
        EXPECT_FALSE(saved);
        EXPECT_FALSE(fileExists(target)) << "nothing is written through the link";
        EXPECT_TRUE(readBytes(path) == before);
        EXPECT_EQ(notices.notes, std::vector<Note>{c.note});
        ::unlink(c.path.c_str());
        ::rmdir(c.path.c_str());
    }
}

// What the program creates beside a database is no wider than the database (and no narrower, so the office's group
// keeps its access); a new database in a folder is its owner's and, as the folder lets it, its group's.
TEST_F(Journal, CreatedFilesTakeTheDatabasesPermissions)
{
    const mode_t oldMask = ::umask(077);
    for (const unsigned mode : {0600u, 0660u, 0640u}) {
        SCOPED_TRACE(mode);
        ::chmod(path.c_str(), mode);
        ::unlink(journalPath(path).c_str());
        writeJournalFor(path, 1, records[1], changed(records[1]));
        EXPECT_EQ(modeOf(journalPath(path)), mode);
        const std::string schools = dir.file("szkoly-" + std::to_string(mode) + ".dbp");
        ASSERT_TRUE(saveSchools(schools, {scrambleText("SP 1")}, notices));
        ::chmod(schools.c_str(), mode);
        ASSERT_TRUE(saveSchools(schools, {scrambleText("SP 2")}, notices));
        EXPECT_EQ(modeOf(schools), mode) << "a new list replaces the old one with its permissions";
        EXPECT_EQ(modeOf(schoolLockPath(schools)), 0600u | (modeOf(dir.path()) & 0060u));
    }
    ::umask(oldMask);
}

// While any warning of any operation waits for the clerk's OK, another PC reads and writes the same database and
// school list: no lock is held then.
TEST_F(Journal, NoLockIsHeldWhileAWarningWaitsForTheClerk)
{
    const std::string schools = dir.file("szkoly.dbp");
    class OtherPcWorksMeanwhile : public StorageNotices
    {
    public:
        OtherPcWorksMeanwhile(const std::string& path, const std::string& schools)
            : m_path(path)
            , m_schools(schools)
        {
        }
        void note(const Note& note) override
        {
            shown.push_back(note);
            const int code = inChild([this] {
                RecordingNotices quiet;
                StoreContext store{m_path, quiet};
                store.lockTimeoutMs = 0;
                DatabaseHeader header;
                const std::string number = "9" + std::to_string(::getpid());
                const RequestRecord record = makeRecord("INNE", "STANOWISKO", "2015-01-01", "SP 1", number);
                if (addRecord(store, header, record, number).outcome != AddOutcome::Added)
                    return 1;
                if (readAll(store, [](const RequestRecord&) {}) != Walked::Whole)
                    return 2;
                return saveSchools(m_schools, {scrambleText("SP 9")}, quiet, nullptr, 0) ? 0 : 3;
            });
            othersWorked += code == 0;
        }
        std::vector<Note> shown;
        int othersWorked = 0;

    private:
        std::string m_path, m_schools;
    };
    const struct
    {
        const char* name;
        std::function<void(StorageNotices&)> run;
    } operations[] = {
        {"a list refill of a file with a partial last record",
         [&](StorageNotices& n) {
             writeBytes(path, readBytes(path) + std::string(100, 'x'));
             readAll(StoreContext{path, n}, [](const RequestRecord&) {});
         }},
        {"an add whose duplicate check meets a partial last record",
         [&](StorageNotices& n) {
             writeBytes(path, readBytes(path) + std::string(100, 'x'));
             DatabaseHeader header;
             addRecord(StoreContext{path, n}, header, makeRecord("NOWE", "DZIECKO", "2015-01-01", "SP 1", "77"), "77");
         }},
        {"an add whose write fails",
         [&](StorageNotices& n) {
             FaultPlan faults{7};
             DatabaseHeader header;
             addRecord(StoreContext{path, n, &faults}, header,
                       makeRecord("NOWE", "DZIECKO", "2015-01-01", "SP 1", "77"), "77");
         }},
        {"a change whose write fails",
         [&](StorageNotices& n) {
             FaultPlan faults{11};
             changeRecord(StoreContext{path, n, &faults}, {"DZIECKO1", "NOWAK", "2015-01-01", "SP 1"}, records[1], "1",
                          recordValues(changed(records[1])), {});
         }},
        {"a journal set aside",
         [&](StorageNotices& n) {
             writeJournalFor(path, 2, records[3], changed(records[3]));
             readAll(StoreContext{path, n}, [](const RequestRecord&) {});
         }},
        {"a school list save that fails",
         [&](StorageNotices& n) {
             FaultPlan faults{3};
             saveSchools(schools, {scrambleText("SP 1")}, n, &faults);
         }},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        writeDatabase(path, "pw", records);
        OtherPcWorksMeanwhile notices(path, schools);
        try {
            operation.run(notices);
        } catch (const IoError&) {
        }
        ASSERT_FALSE(notices.shown.empty()) << "the operation gave no warning to test";
        EXPECT_EQ(notices.othersWorked, static_cast<int>(notices.shown.size()))
            << ::testing::PrintToString(notices.shown[0]);
    }
}

// Where the database's folder takes no new file, no journal can be made: the login asks this, as an ordinary user of
// the office would be refused (root may write anywhere), and the probe leaves nothing behind.
TEST_F(Journal, AFolderThatTakesNoNewFileIsToldApart)
{
    EXPECT_TRUE(canCreateBeside(path));
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"2026.dbx"});
    ::chmod(path.c_str(), 0666);
    ::chmod(dir.path().c_str(), 0555);
    const int code = inChild([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 10;
        return canCreateBeside(path) ? 1 : 0;
    });
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"2026.dbx"});
}

// A change whose write fails and whose old bytes cannot be put back either stays in the journal: the clerk is told
// that it will be completed, and the next reader completes it before anyone sees the record.
TEST_F(Journal, AChangeThatCouldNotBeTakenBackIsCompletedByTheNextReader)
{
    const RequestRecord after = changed(records[1]);
    const RecordKey key{"DZIECKO1", "NOWAK", "2015-01-01", "SP 1"};
    FaultPlan counting;
    ASSERT_EQ(changeRecord(StoreContext{path, notices, &counting}, key, records[1], "1", recordValues(after), {}),
              ChangeOutcome::Changed);
    writeDatabase(path, "pw", records);
    const std::string before = readBytes(path);
    // The record's write and sync are the two steps before the close; the write of the old bytes comes next.
    FaultPlan faults;
    faults.failAt = counting.steps - 2;
    faults.failUntil = counting.steps - 1;
    EXPECT_EQ(changeRecord(StoreContext{path, notices, &faults}, key, records[1], "1", recordValues(after), {}),
              ChangeOutcome::Pending);
    ASSERT_EQ(notices.notes.size(), 1u);
    EXPECT_EQ(notices.notes[0].problem, Problem::ChangePending);
    EXPECT_EQ(notices.notes[0].cause, Cause::of(EIO)) << "the cause of the failed write";
    EXPECT_TRUE(fileExists(journalPath(path)));
    EXPECT_TRUE(readBytes(path) == before);

    notices.notes.clear();
    EXPECT_EQ(readEverything(), 10);
    EXPECT_TRUE(notices.notes.empty());
    EXPECT_FALSE(fileExists(journalPath(path)));
    EXPECT_TRUE(readBytes(path).substr(recordOffset(1), recordSize) == recordBytes(after));
}
