// The applications kept in memory against the file: after every way that another PC or another program can change
// the database, the copy answers a list, a search, a duplicate check and an open exactly as a walk of the file does,
// and with nothing changed it reads next to nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <thread>
#include <unistd.h>

#include "storage/change_log.h"
#include "storage/database_file.h"
#include "storage/journal.h"
#include "storage/record_mirror.h"
#include "storage/record_store.h"
#include "support/child_process.h"
#include "support/db_fixture.h"
#include "support/mirror_check.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"

using namespace baza;
using namespace testing_support;

namespace {

// Record i follows from its index alone, so a later call with the same index builds the same key
// and number again: children(1, 40) gives DZIECKO3, NAZWISKO40, SP 5 and number 41. As 37, 101 and
// 7 share no factor, a key comes back only after 26159 records, beyond every index used here.
std::vector<RequestRecord> children(int count, int from = 0)
{
    std::vector<RequestRecord> records;
    for (int i = from; i < from + count; ++i)
        records.push_back(makeRecord("DZIECKO" + std::to_string(i % 37), "NAZWISKO" + std::to_string(i % 101),
                                     "2015-01-01", "SP " + std::to_string(i % 7), std::to_string(i + 1)));
    return records;
}

// Another PC: its own process and its own copy in memory.
int otherPc(const std::string& path, const std::function<bool(const StoreContext&)>& work)
{
    // The answer crosses from the child as its exit code: 0 needs both a true result and no note
    // raised, so even a successful save that warned counts as a failure. The mirror is made inside
    // the child and shares nothing with the copy under test.
    return inChild([&] {
        RecordingNotices notices;
        RecordMirror mirror;
        StoreContext ctx{path, notices};
        ctx.mirror = &mirror;
        return work(ctx) && notices.notes.empty() ? 0 : 1;
    });
}

// The header is read once and handed from add to add. After the first add that fails, the && skips
// the rest, so a false answer can leave some of the records in the file.
bool addChildren(const StoreContext& ctx, int count, int from)
{
    DatabaseHeader header;
    readHeader(ctx.path, header);
    bool added = true;
    for (const RequestRecord& record : children(count, from))
        added = added && addRecord(ctx, header, record, fieldText(record.number)).outcome == AddOutcome::Added;
    return added;
}

// Works for a record whose key fields are still those that children() gave it, since the key is
// rebuilt from the index. The values start from the record as it now stands in the file, so the
// same record can be changed again and again.
bool changeDecision(const StoreContext& ctx, int index, const std::string& decision)
{
    const RequestRecord record = children(1, index).front();
    const RecordKey key{fieldText(record.firstName), fieldText(record.lastName), fieldText(record.birthDate),
                        fieldText(record.school)};
    // Without a position to start from, the record is looked up by its key alone.
    const OpenedRecord opened = openRecord(ctx, key, std::nullopt);
    RecordValues values = recordValues(opened.record);
    values.decision = decision;
    // The applicant too, which the copy keeps apart from the rows, for the list's filter.
    values.applicant = "OPIEKUN " + decision;
    // The status is tested first, so an application that was not found is never handed on to be
    // changed.
    return opened.status == OpenStatus::Found &&
           changeRecord(ctx, key, opened.record, fieldText(opened.record.number), values, {}) == ChangeOutcome::Changed;
}

// The file system's clock moves in ticks of a few milliseconds: a program that writes no log is seen by the times it
// leaves, so it must write in a later tick than the last save that the log explains.
void nextClockTick()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// What the process read during operation.
std::uint64_t readBy(const std::function<void()>& operation)
{
    // Only what happens inside the operation counts, so the tests let the other PC do its work
    // before they measure.
    const std::uint64_t before = bytesRead();
    operation();
    return bytesRead() - before;
}

// Another PC's save killed in the middle of its append: half of the next record at the file's end.
void cutAppend(const std::string& path)
{
    // The next record is index 300 because the tests that cut an append start with records 0 to
    // 299. Half of 952 bytes is 476, so the file ends between two record boundaries.
    nextClockTick();
    writeBytes(path, readBytes(path) + recordBytes(children(1, 300).front()).substr(0, recordSize / 2));
}

// One way in which the database changes behind the mirror's back. The change gets the database's
// path and the directory, where older.dbx holds an earlier state.
struct ElsewhereCase
{
    const char* what;
    std::function<void(const std::string& path, const TempDir& dir)> change;
};

} // namespace

// Each case has its own directory, database and mirror, so no damage carries over to the next. The
// mirror is compared before the change as well as after it: the first comparison fills it, and the
// second then tests how it follows a change, not how it loads a file for the first time.
TEST(RecordMirror, AnswersAsTheFileAfterEveryKindOfChangeElsewhere)
{
    // An ASSERT that fails in one of these lambdas leaves only the lambda; the comparison after it
    // still runs.
    const std::vector<ElsewhereCase> cases{
        {"another PC adds ten",
         [](const std::string& path, const TempDir&) {
             ASSERT_EQ(otherPc(path, [](const StoreContext& ctx) { return addChildren(ctx, 10, 300); }), 0);
         }},
        {"another PC changes two applications in place",
         [](const std::string& path, const TempDir&) {
             // Neither change moves the file's size, and the two records lie far apart, so a copy
             // that refreshed only one place would still differ.
             ASSERT_EQ(otherPc(path,
                               [](const StoreContext& ctx) {
                                   return changeDecision(ctx, 5, "PRZYJĘTY") && changeDecision(ctx, 250, "ODMOWA");
                               }),
                       0);
         }},
        {"another PC renames a child so that its key changes",
         [](const std::string& path, const TempDir&) {
             ASSERT_EQ(otherPc(path,
                               [](const StoreContext& ctx) {
                                   // The built record can stand for the stored one here, since
                                   // only record 3 was changed before this.
                                   const RequestRecord record = children(1, 40).front();
                                   const RecordKey key{fieldText(record.firstName), fieldText(record.lastName),
                                                       fieldText(record.birthDate), fieldText(record.school)};
                                   RecordValues values = recordValues(record);
                                   values.lastName = "INNE NAZWISKO";
                                   return changeRecord(ctx, key, record, fieldText(record.number), values, {}) ==
                                          ChangeOutcome::Changed;
                               }),
                       0);
         }},
        {"a program that writes no log appends two records",
         [](const std::string& path, const TempDir&) {
             nextClockTick();
             std::string bytes = readBytes(path);
             for (const RequestRecord& record : children(2, 400))
                 bytes += recordBytes(record);
             writeBytes(path, bytes);
         }},
        {"a program that writes no log rewrites a record, the size unchanged",
         [](const std::string& path, const TempDir&) {
             nextClockTick();
             std::string bytes = readBytes(path);
             // Index 7 is the eighth record, at byte 27 + 7 * 952 = 6691. Name, school and number
             // all change, so a search by the old values must miss it and one by the new values
             // must find it.
             bytes.replace(recordOffset(7), recordSize,
                           recordBytes(makeRecord("OBCY", "ZAPIS", "2016-02-02", "SP 9", "9999")));
             writeBytes(path, bytes);
         }},
        {"the database is put back from an older copy, in place",
         [](const std::string& path, const TempDir& dir) {
             // The file shrinks from 300 records to 200, while the log beside it stays and still
             // tells of a save made to the longer file.
             const std::string older = readBytes(dir.file("older.dbx"));
             nextClockTick();
             writeBytes(path, older);
         }},
        {"the database is replaced by an older copy renamed over it",
         [](const std::string& path, const TempDir& dir) {
             // The rename puts another file under the same name and keeps that file's times, which
             // are no later than those of the one replaced. Looking only for a newer time would
             // miss it.
             ASSERT_EQ(std::rename(dir.file("older.dbx").c_str(), path.c_str()), 0);
         }},
        {"the change log is removed and another PC changes a record",
         [](const std::string& path, const TempDir&) {
             // Whatever place the mirror had reached in the old log means nothing once that log is
             // gone.
             std::remove(changeLogPath(path).c_str());
             ASSERT_EQ(otherPc(path, [](const StoreContext& ctx) { return changeDecision(ctx, 9, "INNA"); }), 0);
         }},
        {"the change log is cut in the middle of an entry and another PC adds",
         [](const std::string& path, const TempDir&) {
             const std::string log = readBytes(changeLogPath(path));
             // Half an entry stays at the log's end, so the next save finds a log that does not
             // stop at an entry's boundary.
             writeBytes(changeLogPath(path), log.substr(0, log.size() - logEntrySize / 2));
             ASSERT_EQ(otherPc(path, [](const StoreContext& ctx) { return addChildren(ctx, 1, 500); }), 0);
         }},
        {"the change log's last entry is damaged",
         [](const std::string& path, const TempDir&) {
             std::string log = readBytes(changeLogPath(path));
             // An exclusive or with a value other than zero changes the byte whatever it held, so
             // the damage is certain.
             log[log.size() - 20] ^= 0x5A;
             writeBytes(changeLogPath(path), log);
             ASSERT_EQ(otherPc(path, [](const StoreContext& ctx) { return changeDecision(ctx, 11, "DRUGA"); }), 0);
         }},
    };
    for (const ElsewhereCase& elsewhere : cases) {
        SCOPED_TRACE(elsewhere.what);
        TempDir dir;
        const std::string path = dir.file("2026.dbx");
        std::vector<RequestRecord> older = children(300);
        // The older copy is the first 200 of the same records: a mirror that missed the exchange
        // would still answer with the other 100.
        writeDatabase(dir.file("older.dbx"), "pw", std::vector<RequestRecord>(older.begin(), older.begin() + 200));
        writeDatabase(path, "pw", older);
        // The log holds entries of saves already, as in an office's file.
        ASSERT_EQ(otherPc(path, [](const StoreContext& ctx) { return changeDecision(ctx, 3, "PIERWSZA"); }), 0);
        RecordMirror mirror;
        ASSERT_EQ(mirrorDiffersFromFile(path, mirror), "");
        elsewhere.change(path, dir);
        EXPECT_EQ(mirrorDiffersFromFile(path, mirror), "");
    }
}

TEST(RecordMirror, APartialLastRecordIsLeftOutAsAWalkLeavesItUntilAnAddWritesOverIt)
{
    TempDir dir;
    const std::string path = dir.file("2026.dbx");
    writeDatabase(path, "pw", children(300));
    RecordMirror mirror;
    ASSERT_EQ(mirrorDiffersFromFile(path, mirror), "");
    cutAppend(path);
    // Only the lists are compared while the part is there. The walk below must also end as Part
    // and raise the same note as a walk of the file, though the rows come from memory.
    EXPECT_EQ(mirrorListDiffersFromFile(path, mirror), "");
    RecordingNotices listed;
    StoreContext remembering{path, listed};
    remembering.mirror = &mirror;
    EXPECT_EQ(listSummaries(remembering, [](std::uint64_t, const RecordSummary&) {}), Walked::Part);
    EXPECT_EQ(listed.notes, std::vector<Note>{Problem::ReadWrite});

    // The next add elsewhere writes over the part; the copy follows.
    const int added = inChild([&] {
        RecordingNotices notices;
        RecordMirror theirs;
        StoreContext ctx{path, notices};
        ctx.mirror = &theirs;
        // The record cut short was index 300 and this one is 301, so the part cannot pass for the
        // record added. Notes are left out of the result, unlike in otherPc, because the add meets
        // the partial record.
        return addChildren(ctx, 1, 301) ? 0 : 1;
    });
    ASSERT_EQ(added, 0);
    // The add starts at the record boundary, byte 285627, and not at the old end, 286103. The file
    // therefore ends at 27 + 301 * 952 = 286579 with nothing left of the part.
    EXPECT_EQ(readBytes(path).size(), recordOffset(301));
    EXPECT_EQ(mirrorDiffersFromFile(path, mirror), "");
    EXPECT_EQ(mirror.size(), 301u);
}

// The look every few seconds at a file of which no copy can be made reads it whole once, not at every look.
TEST(RecordMirror, ALookReadsAFileEndingInPartOfARecordOnceUntilItChanges)
{
    TempDir dir;
    const std::string path = dir.file("2026.dbx");
    writeDatabase(path, "pw", children(300));
    RecordingNotices notices;
    RecordMirror mirror;
    StoreContext ctx{path, notices};
    ctx.mirror = &mirror;
    // This first look makes the copy, so the readings below measure a mirror that had one and lost
    // it.
    ASSERT_TRUE(followChanges(ctx).looked);
    ASSERT_TRUE(mirror.valid());
    cutAppend(path);

    const auto readByALook = [&](Followed& followed) { return readBy([&] { followed = followChanges(ctx); }); };
    Followed followed;
    EXPECT_GE(readByALook(followed), recordOffset(300)) << "the first look after the cut reads the file whole";
    EXPECT_TRUE(followed.looked);
    // The copy is dropped, yet no whole record came, went or changed, so there is no change to
    // tell of.
    EXPECT_FALSE(followed.changed);
    EXPECT_FALSE(mirror.valid());
    for (int look = 0; look < 3; ++look) {
        // At most the 27 bytes of a header may be read, so the mirror has to remember that this
        // state of the file gave no copy.
        EXPECT_LE(readByALook(followed), headerSize) << "look " << look << " read the file again";
        EXPECT_FALSE(followed.changed);
    }

    // Another PC's add writes over the part: the next look reads the file, makes the copy and tells of the change.
    const int added = inChild([&] {
        RecordingNotices theirs;
        // This PC keeps no mirror at all; its add must be noticed all the same.
        return addChildren(StoreContext{path, theirs}, 1, 301) ? 0 : 1;
    });
    ASSERT_EQ(added, 0);
    EXPECT_GE(readByALook(followed), recordOffset(300));
    EXPECT_TRUE(followed.changed);
    EXPECT_TRUE(mirror.valid());
    EXPECT_EQ(mirrorDiffersFromFile(path, mirror), "");
    EXPECT_TRUE(notices.notes.empty());
}

TEST(RecordMirror, AChangeCutShortAndPlayedBackByAnotherPcIsSeen)
{
    TempDir dir;
    const std::string path = dir.file("2026.dbx");
    writeDatabase(path, "pw", children(600));
    const std::string pristine = readBytes(path);
    // A first run without a fault counts the steps of a change. The loop below then ends the
    // process before each of them in turn.
    FaultPlan counting;
    RecordingNotices notices;
    {
        RecordMirror mirror;
        StoreContext ctx{path, notices, &counting};
        ctx.mirror = &mirror;
        ASSERT_TRUE(changeDecision(ctx, 550, "PRZED"));
    }
    const int steps = counting.steps;
    // One mirror lives through all the rounds, so putting the pristine bytes back is itself a
    // change that it must notice.
    RecordMirror mirror;
    int playedBack = 0;
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("the change ended before its step " + std::to_string(n));
        writeBytes(path, pristine);
        ASSERT_EQ(mirrorDiffersFromFile(path, mirror), "");
        ASSERT_EQ(inChild([&] {
                      RecordingNotices childNotices;
                      RecordMirror childMirror;
                      FaultPlan faults;
                      // Steps count from 1, so 0 makes none of them fail; the process ends in
                      // beforeStep instead.
                      faults.failAt = 0;
                      // A static can be used in the lambda below without a capture. It is assigned
                      // on a line of its own because a static's initializer runs once in a
                      // process.
                      static int crashAt;
                      crashAt = n;
                      faults.beforeStep = [](int step) {
                          // _exit ends the process at once, with no destructors run, so nothing
                          // gets tidied up as it would on an ordinary return. The code 42 tells
                          // this end from a change that ran through and returned 0.
                          if (step == crashAt)
                              ::_exit(42);
                      };
                      StoreContext ctx{path, childNotices, &faults};
                      ctx.mirror = &childMirror;
                      changeDecision(ctx, 550, "ZMIANA");
                      return 0;
                  }),
                  42);
        // Must be asked before the other PC reads, since that reading is what removes the journal.
        const bool pending = fileExists(journalPath(path));
        // Another PC reads first and so completes the change.
        ASSERT_EQ(otherPc(path,
                          [](const StoreContext& ctx) {
                              return listSummaries(ctx, [](std::uint64_t, const RecordSummary&) {}) == Walked::Whole;
                          }),
                  0);
        // Adds one only if the journal was there after the crash and gone after the other PC's
        // walk. The check after the loop needs at least one such round, or the test would pass
        // without any playback.
        playedBack += pending && !fileExists(journalPath(path));
        EXPECT_EQ(mirrorDiffersFromFile(path, mirror), "");
    }
    EXPECT_GE(playedBack, 1);
}

// The limits are in bytes read: a walk of the whole file costs at least 5000 * 952 = 4760000, so
// an operation that fell back to one would be far over them.
TEST(RecordMirror, ReadsOnlyWhatChangedSinceItLastLooked)
{
    TempDir dir;
    const std::string path = dir.file("2026.dbx");
    writeDatabase(path, "pw", children(5000));
    RecordingNotices notices;
    RecordMirror mirror;
    StoreContext ctx{path, notices};
    ctx.mirror = &mirror;
    const auto list = [&] { listSummaries(ctx, [](std::uint64_t, const RecordSummary&) {}); };
    EXPECT_GE(readBy(list), 5000 * recordSize) << "the first list reads the file once";

    SearchCriteria bySurname;
    bySurname.lastName = "NAZWISKO17";
    DatabaseHeader header;
    readHeader(path, header);
    const RequestRecord added = children(1, 7000).front();
    // The add comes last because it changes the file; the four before it run with nothing changed.
    // The keys looked for are those of records 1 and 3, which exist.
    const std::vector<std::pair<const char*, std::function<void()>>> operations{
        {"list", list},
        {"search", [&] { searchSummaries(ctx, bySurname, [](std::uint64_t, const RecordSummary&) {}); }},
        {"duplicate check", [&] { findDuplicate(ctx, "DZIECKO1", "NAZWISKO1", "2015-01-01", "SP 1", "77777"); }},
        {"open",
         [&] {
             openRecord(ctx, {"DZIECKO3", "NAZWISKO3", "2015-01-01", "SP 3"}, std::nullopt);
         }},
        {"add", [&] { ASSERT_EQ(addRecord(ctx, header, added, "7001").outcome, AddOutcome::Added); }},
    };
    // 65536 bytes, the size of about 68 records, leaves room for small reads and none for a walk.
    constexpr std::uint64_t nothingChanged = 64 * 1024;
    for (const auto& [name, operation] : operations)
        EXPECT_LE(readBy(operation), nothingChanged) << name;

    ASSERT_EQ(otherPc(path, [](const StoreContext& other) { return addChildren(other, 10, 8000); }), 0);
    EXPECT_LE(readBy(list), nothingChanged + 10 * recordSize) << "ten applications appended elsewhere";
    // Record 8003 is one of the ten just added. The list in between has brought the mirror up to
    // date, so the next reading covers this one change alone, and its limit is one record and four
    // log entries.
    ASSERT_EQ(otherPc(path, [](const StoreContext& other) { return changeDecision(other, 8003, "ZMIENIONE"); }), 0);
    EXPECT_LE(readBy(list), recordSize + 4 * logEntrySize) << "one application changed elsewhere";
    EXPECT_EQ(mirrorDiffersFromFile(path, mirror), "");
    EXPECT_TRUE(notices.notes.empty());
}
