// Several PCs on one data folder are several processes here: each child process works on the same files as
// the others, says what it was told was stored, and the parent counts what is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/database_file.h"
#include "storage/journal.h"
#include "storage/record_store.h"
#include "storage/school_list.h"
#include "storage/snapshot.h"
#include "support/child_process.h"
#include "support/db_fixture.h"
#include "support/mirror_check.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"

using namespace baza;
using namespace testing_support;

namespace {

// A line per confirmed operation, appended with one write so that lines from processes never mix.
void confirm(const std::string& log, const std::string& line)
{
    // Opened and closed for each line, so nothing waits in a buffer of the process: a line written
    // before a SIGKILL is there for the parent to read.
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const std::string text = line + "\n";
    [[maybe_unused]] const auto written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

// A log that does not exist yet gives no lines, as when a child ended before it confirmed
// anything.
std::vector<std::string> lines(const std::string& path)
{
    std::istringstream in(fileExists(path) ? readBytes(path) : std::string());
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// What one full read of the database gave, together with the notes it caused.
struct Stored
{
    std::vector<RequestRecord> records;
    // True only if the walk reached the end and no note was given; a file that was read but warned
    // about does not count.
    bool ok = false;
    // The file ends in part of a record, as a save killed in the middle of its append leaves it.
    bool partialTail = false;
    Walked walked = Walked::Nothing;
    std::vector<Note> notes;
};

// Reads the database as a PC would, with notices of its own. The size is taken by a second read
// after the walk, so partialTail fits the records only while no other process is writing.
Stored readStored(const std::string& path)
{
    RecordingNotices notices;
    Stored stored;
    stored.walked = readAll(StoreContext{path, notices}, [&](const RequestRecord& r) { stored.records.push_back(r); });
    stored.notes = notices.notes;
    stored.ok = stored.walked == Walked::Whole && notices.notes.empty();
    const std::size_t size = readBytes(path).size();
    // The first test keeps the unsigned subtraction from wrapping on a file shorter than its
    // header. Three whole records and 10 more bytes leave a remainder of 10, so the tail is
    // partial.
    stored.partialTail = size > headerSize && (size - headerSize) % recordSize != 0;
    return stored;
}

// The four fields that also make up a RecordKey, joined into one string so that a set can find the
// same person stored twice.
std::string personOf(const RequestRecord& r)
{
    return fieldText(r.firstName) + "|" + fieldText(r.lastName) + "|" + fieldText(r.birthDate) + "|" +
           fieldText(r.school);
}

// Every application present exactly once, no person or number twice, the file whole.
void expectConsistent(const std::string& path, const std::vector<std::string>& confirmedNumbers)
{
    const Stored stored = readStored(path);
    // Ends only this helper, not the test that called it; the checks below would mean little on a
    // file that did not read whole.
    ASSERT_TRUE(stored.ok);
    EXPECT_EQ((readBytes(path).size() - headerSize) % recordSize, 0u);
    std::map<std::string, int> numbers;
    std::set<std::string> people;
    for (const RequestRecord& r : stored.records) {
        ++numbers[fieldText(r.number)];
        EXPECT_TRUE(people.insert(personOf(r)).second) << "stored twice: " << personOf(r);
    }
    for (const auto& [number, count] : numbers)
        EXPECT_EQ(count, 1) << "number " << number;
    std::size_t lost = 0;
    // The comparison adds 1 for each confirmed number that is not in the file.
    for (const std::string& number : confirmedNumbers)
        lost += numbers.count(number) == 0;
    EXPECT_EQ(lost, 0u) << "of " << confirmedNumbers.size() << " confirmed";
    // With nothing lost and the confirmed numbers all different, equal counts also rule out a
    // stored record that nobody confirmed.
    EXPECT_EQ(stored.records.size(), confirmedNumbers.size());
}

} // namespace

// Runs four writers against one file, then compares three views of it: the log of confirmed adds,
// the records on disk and each process's copy in memory.
TEST(SeveralPcs, AddingAtOnceLosesNothingAndStoresNoOneTwice)
{
    TempDir dir;
    const std::string path = dir.file("2026.dbx");
    const std::string log = dir.file("confirmed.txt");
    DatabaseHeader header;
    ASSERT_TRUE(createDatabaseFile(path, "tajne", header));

    // Four PCs: each adds children of its own, and all four type the same 150 children, the same numbers too. Each
    // checks for duplicates in its copy of the applications in memory, caught up from the others' saves; once all
    // are done, each copy must answer as the file does.
    constexpr int pcs = 4;
    constexpr int rounds = 300;
    const std::string finished = dir.file("finished.txt");
    // Filled while the database is still empty and not used again until all children have ended,
    // so it has to catch up on every add in one go.
    RecordMirror watching;
    ASSERT_EQ(mirrorDiffersFromFile(path, watching), "");
    std::vector<pid_t> children;
    for (int pc = 0; pc < pcs; ++pc) {
        const pid_t pid = startChild([&, pc] {
            RecordingNotices notices;
            RecordMirror mirror;
            // The wait of 60000 ms lets four PCs queue for one lock; a Busy note from a shorter
            // wait would turn the exit code into 1.
            const StoreContext ctx{path, notices, nullptr, true, 60000, nullptr, &mirror};
            DatabaseHeader mine;
            readHeader(path, mine, nullptr, 60000);
            for (int i = 0; i < rounds; ++i) {
                // Odd rounds are the shared children. On PC 2, round 6 gives its own number 2003
                // and round 7 the shared number 50003. Own numbers end at 3149, so the two ranges
                // never meet.
                const bool common = i % 2 == 1;
                const int k = i / 2;
                const std::string number = std::to_string(common ? 50000 + k : pc * 1000 + k);
                const std::string first = common ? "WSPOLNY" : "PC" + std::to_string(pc);
                const RequestRecord record = makeRecord(first, "N" + std::to_string(k), "2015-01-01", "SP 1", number);
                // For a shared child one PC gets Added and the other three do not, so each stored
                // application is logged once. Such a refusal must leave no note, since the child
                // ends with 1 if it has any.
                if (addRecord(ctx, mine, record, number).outcome == AddOutcome::Added)
                    confirm(log, number);
            }
            // A barrier: each child reports that it is done and waits for the other three, so that
            // its copy is compared with a file nobody changes any more.
            confirm(finished, std::to_string(pc));
            while (lines(finished).size() < std::size_t(pcs))
                ::usleep(1000);
            if (const std::string difference = mirrorDiffersFromFile(path, mirror); !difference.empty()) {
                std::fprintf(stderr, "PC %d: %s\n", pc, difference.c_str());
                // The exit code tells the parent which check failed: 2 for a differing copy, 1 for
                // a note, 0 for neither.
                return 2;
            }
            return notices.notes.empty() ? 0 : 1;
        });
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal fails both expectations, because WIFEXITED is then false.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 1) << "a PC saw a warning";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "a PC's copy in memory differs from the file";
    }
    EXPECT_EQ(mirrorDiffersFromFile(path, watching), "") << "the copy of a PC that only watched";
    const std::vector<std::string> confirmed = lines(log);
    // 4 * 300 / 2 = 600 own children and 300 / 2 = 150 shared ones make 750 confirmed out of 1200
    // tries.
    EXPECT_EQ(confirmed.size(), std::size_t(pcs * rounds / 2 + rounds / 2)) << "each own child once, each shared once";
    expectConsistent(path, confirmed);
    std::printf("%d PCs, %d adds: %zu confirmed, %zu present\n", pcs, pcs * rounds, confirmed.size(),
                readStored(path).records.size());
    DatabaseHeader after;
    readHeader(path, after);
    // Adds store a new last number in the header, and the password there must survive them. Which
    // PC saved last is left to chance, so the last number need only be one of those confirmed.
    EXPECT_EQ(plainText(after.password), plainText(header.password));
    EXPECT_NE(std::find(confirmed.begin(), confirmed.end(), plainText(after.lastNumber)), confirmed.end());
}

// Goes through the ways a change can be refused because the file no longer holds what the PC had
// opened.
TEST(SeveralPcs, AStaleChangeIsRefusedAndTheOtherPcsChangeKept)
{
    TempDir dir;
    const std::string path = dir.file("2026.dbx");
    writeDatabase(path, "pw", {makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1")});
    RecordingNotices notices;
    const StoreContext ctx{path, notices};
    const RecordKey key{"ANNA", "NOWAK", "2015-01-01", "SP 1"};
    // Both PCs open the same record before either changes it, so each holds the same old state to
    // hand back with its change.
    const OpenedRecord onA = openRecord(ctx, key, 0);
    const OpenedRecord onB = openRecord(ctx, key, 0);
    ASSERT_EQ(onA.status, OpenStatus::Found);

    RecordValues byB = recordValues(onB.record);
    byB.decision = "ZMIANA B";
    ASSERT_EQ(changeRecord(ctx, key, onB.record, "1", byB, {}), ChangeOutcome::Changed);
    RecordValues byA = recordValues(onA.record);
    byA.remarks = "ZMIANA A";
    // A hands back the record as it was before B's change. It no longer matches the file, so
    // nothing is written, although A changed a different field.
    EXPECT_EQ(changeRecord(ctx, key, onA.record, "1", byA, {}), ChangeOutcome::ChangedElsewhere);
    EXPECT_TRUE(recordBytes(readStored(path).records.at(0)) == recordBytes(buildRecord(byB, "1")));

    // Renamed on B: the application is still there under its number, changed elsewhere; gone with its number, it
    // has vanished; and a change onto another child's key is refused.
    RecordValues renamed = byB;
    renamed.lastName = "KOWALSKA";
    ASSERT_EQ(changeRecord(ctx, key, buildRecord(byB, "1"), "1", renamed, {}), ChangeOutcome::Changed);
    // The key with NOWAK is no longer in the file, but number 1 is, which makes this
    // ChangedElsewhere and not Vanished.
    EXPECT_EQ(changeRecord(ctx, key, buildRecord(byB, "1"), "1", byB, {}), ChangeOutcome::ChangedElsewhere);
    // Replaces the whole database by one that has neither the key nor number 1.
    writeDatabase(path, "pw", {makeRecord("EWA", "KOS", "2015-01-01", "SP 1", "2")});
    EXPECT_EQ(changeRecord(ctx, key, buildRecord(byB, "1"), "1", byB, {}), ChangeOutcome::Vanished);
    writeDatabase(path, "pw",
                  {makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1"),
                   makeRecord("ANNA", "KOWALSKA", "2015-01-01", "SP 1", "2")});
    // Number 1 would take the name, birth date and school that number 2 already has.
    RecordValues clash = recordValues(makeRecord("ANNA", "KOWALSKA", "2015-01-01", "SP 1", "1"));
    EXPECT_EQ(changeRecord(ctx, key, makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1"), "1", clash, {}),
              ChangeOutcome::KeyTaken);
    // These refusals are told by the result alone; none of them adds a note.
    EXPECT_TRUE(notices.notes.empty());
}

TEST(SeveralPcs, ALockHeldElsewhereGivesItsWarningAndChangesNothing)
{
    TempDir dir;
    const std::string path = dir.file("2026.dbx");
    writeDatabase(path, "pw", {makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1")});
    const std::string before = readBytes(path);
    // A second open of the file in this same process stands in for the other PC, which works only
    // because its lock also holds off the store's own opens here.
    File other(path, nullptr); // another PC in the middle of a save
    ASSERT_TRUE(other.open(File::Mode::ReadWrite));
    ASSERT_EQ(other.lock(LockKind::Exclusive, 0), LockResult::Held);

    RecordingNotices notices;
    // Gives up on the lock after 50 ms, so that four refused calls do not hold up the test.
    const StoreContext ctx{path, notices, nullptr, true, 50};
    DatabaseHeader header;
    const RequestRecord added = makeRecord("EWA", "X", "2015-01-01", "SP 1", "2");
    EXPECT_EQ(addRecord(ctx, header, added, "2").outcome, AddOutcome::Refused);
    EXPECT_EQ(readAll(ctx, [](const RequestRecord&) {}), Walked::Nothing);
    EXPECT_EQ(openRecord(ctx, {"ANNA", "NOWAK", "2015-01-01", "SP 1"}, 0).status, OpenStatus::Busy);
    bool closed = false;
    EXPECT_EQ(changeRecord(ctx, {"ANNA", "NOWAK", "2015-01-01", "SP 1"},
                           makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1"), "1", recordValues(added),
                           [&] { closed = true; }),
              ChangeOutcome::Refused);
    // The callback handed to changeRecord must not run when the lock was never obtained.
    EXPECT_FALSE(closed) << "a busy database is no reason to end the program";
    // One note from each of the four calls: add, read, open and change.
    EXPECT_EQ(notices.notes, std::vector<Note>(4, Note(Problem::Busy)));
    EXPECT_TRUE(readBytes(path) == before);

    // A reader beside another reader waits for nobody.
    other.unlock();
    ASSERT_EQ(other.lock(LockKind::Shared, 0), LockResult::Held);
    EXPECT_EQ(readAll(ctx, [](const RequestRecord&) {}), Walked::Whole);
}

// Three writers each add 120 names through changeSchools while a fourth process keeps loading the
// list.
TEST(SeveralPcs, SchoolListChangedFromThreePcsKeepsEveryChangeAndReadersSeeWholeLists)
{
    TempDir dir;
    const std::string path = dir.file("szkoly.dbp");
    RecordingNotices setup;
    // Starting with one name lets the reader treat an empty list as an error from its first load
    // on.
    ASSERT_TRUE(saveSchools(path, {"STARA"}, setup));
    constexpr int pcs = 3;
    constexpr int perPc = 120;
    std::vector<pid_t> children;
    for (int pc = 0; pc < pcs; ++pc) {
        const pid_t pid = startChild([&, pc] {
            RecordingNotices notices;
            int failures = 0;
            for (int i = 0; i < perPc; ++i) {
                const std::string name = "SP " + std::to_string(pc) + "-" + std::to_string(i);
                // The callback works on the list that changeSchools hands it, not on one loaded
                // earlier, so names added by the other PCs in between are kept.
                const SchoolChange change = changeSchools(
                    path,
                    [&](std::vector<std::string>& names) {
                        names.push_back(name);
                        std::sort(names.begin(), names.end());
                        return true;
                    },
                    notices, nullptr, 60000);
                failures += change.outcome != SchoolChangeOutcome::Saved;
            }
            return failures == 0 && notices.notes.empty() ? 0 : 1;
        });
        children.push_back(pid);
    }
    // A fourth PC logs in again and again meanwhile: never an empty or shrinking list.
    const pid_t reader = startChild([&] {
        std::size_t seen = 0;
        for (int i = 0; i < 300; ++i) {
            RecordingNotices notices;
            const SchoolLoad load = loadSchools(path, notices, nullptr, 60000);
            // Names are only ever added, so a load shorter than the one before shows a list cut
            // short or out of date. Before the first load seen is 0, and max raises the demand to
            // one name.
            if (!load.ok || load.names.size() < std::max<std::size_t>(seen, 1))
                return 1;
            seen = load.names.size();
        }
        return 0;
    });
    children.push_back(reader);
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RecordingNotices notices;
    const SchoolLoad load = loadSchools(path, notices);
    // The starting name and 3 * 120 added ones make 361; a change overwritten by another PC would
    // make it fewer.
    EXPECT_EQ(load.names.size(), std::size_t(1 + pcs * perPc));
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"szkoly.dbp", "szkoly.dbp.lck"}));
}

TEST(SeveralPcs, SchoolChangeOfANameAnotherPcRemovedDoesNotApply)
{
    TempDir dir;
    const std::string path = dir.file("szkoly.dbp");
    RecordingNotices notices;
    ASSERT_TRUE(saveSchools(path, {"SP 1", "SP 2"}, notices));
    // Returning false tells changeSchools that the change does not fit the list it found, and the
    // list is then not saved.
    auto rename = [](std::vector<std::string>& names) {
        const auto it = std::find(names.begin(), names.end(), "SP 1");
        if (it == names.end())
            return false;
        *it = "SP 9";
        return true;
    };
    EXPECT_EQ(changeSchools(path, rename, notices).outcome, SchoolChangeOutcome::Saved);
    // The first run has already turned SP 1 into SP 9, so the second finds nothing to rename. It
    // still returns the current names, from which the caller can show the list as it is now.
    const SchoolChange again = changeSchools(path, rename, notices);
    EXPECT_EQ(again.outcome, SchoolChangeOutcome::NotApplied);
    EXPECT_EQ(again.names, (std::vector<std::string>{"SP 9", "SP 2"}));
    // A temporary list left by a PC that died while saving goes at the next save.
    writeBytes(dir.file("szkoly.dbp.4242-0.tmp"), "half");
    // The comma expression adds the name and then returns true, so that the change is saved.
    EXPECT_EQ(changeSchools(
                  path, [](std::vector<std::string>& n) { return n.push_back("SP 3"), true; }, notices)
                  .outcome,
              SchoolChangeOutcome::Saved);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"szkoly.dbp", "szkoly.dbp.lck"}));
    EXPECT_TRUE(notices.notes.empty());
}

namespace {

// Kept outside the test because crashHere gets nothing but the step number. The child sets it for
// its own run; 0 matches no step, as they are counted from 1.
int crashAtStep = 0;
void crashHere(int step)
{
    // _exit runs no destructors and no exit handlers, so no cleanup in the program can tidy up the
    // half-done change. The code 42 differs from the 0 of a change that ran to its end.
    if (step == crashAtStep)
        ::_exit(42);
}

// A record whose every free-text field carries its version, so a record mixed of two versions shows.
RequestRecord versioned(int version)
{
    RequestRecord r = makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1");
    RecordValues v = recordValues(r);
    const std::string mark = "WERSJA " + std::to_string(version);
    // One mark in six fields: if any two of them differ after a crash, parts of two versions were
    // stored together.
    v.applicant = v.decision = v.examReason = v.remarks = v.district = v.attachments = mark;
    return buildRecord(v, "1");
}

} // namespace

// Ends a process before each step of a change in turn, then reads the file as the next PC would
// and checks which version it finds.
TEST(SeveralPcs, AChangeCutShortAtAnyStepLeavesTheRecordOldOrNew)
{
    TempDir dir;
    const std::string path = dir.file("2026.dbx");
    const RecordKey key{"ANNA", "NOWAK", "2015-01-01", "SP 1"};
    const RequestRecord oldRecord = versioned(1);
    const RequestRecord newRecord = versioned(2);
    // The record to change is far from the start, so the 650 records before it can show whether
    // the change or its recovery touched anything else.
    std::vector<RequestRecord> records(700, makeRecord("X", "Y", "2015-01-01", "SP 2", "7"));
    records[650] = oldRecord;
    writeDatabase(path, "pw", records);
    const std::string pristine = readBytes(path);

    // A full run without a crash gives the number of steps, so the loop follows along if a change
    // gains or loses one.
    FaultPlan counting;
    RecordingNotices notices;
    ASSERT_EQ(changeRecord({path, notices, &counting}, key, oldRecord, "1", recordValues(newRecord), {}),
              ChangeOutcome::Changed);
    const int steps = counting.steps;
    int recovered = 0;
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("process ended before step " + std::to_string(n) + " of " + std::to_string(steps));
        // Each round starts from the same bytes. No journal is left over from the round before,
        // because the loop checks that reading removed it.
        writeBytes(path, pristine);
        const int code = inChild([&] {
            RecordingNotices childNotices;
            FaultPlan faults;
            crashAtStep = n;
            faults.beforeStep = crashHere;
            changeRecord({path, childNotices, &faults}, key, oldRecord, "1", recordValues(newRecord), {});
            return 0;
        });
        // Any other code means the child never reached step n, and the round would have tested
        // nothing.
        ASSERT_EQ(code, 42);
        // Counted before the read below, which plays the journal back and removes it.
        recovered += fileExists(journalPath(path));
        // The next PC to read the file puts back a change cut short.
        const Stored stored = readStored(path);
        // ok also demands that no note was given, so putting the record back must happen silently.
        ASSERT_TRUE(stored.ok);
        ASSERT_EQ(stored.records.size(), records.size());
        const std::string now = recordBytes(stored.records[650]);
        EXPECT_TRUE(now == recordBytes(oldRecord) || now == recordBytes(newRecord));
        EXPECT_FALSE(fileExists(journalPath(path)));
        // Covers the header and records 0 to 649 byte for byte.
        EXPECT_TRUE(readBytes(path).substr(0, recordOffset(650)) == pristine.substr(0, recordOffset(650)));
    }
    EXPECT_GE(recovered, 3) << "the journal was played back after crashes between its write and its removal";
    std::printf("a change ended before each of its %d steps: a journal found and played back %d times, the record "
                "old or new every time\n",
                steps, recovered);
}

// Kills a busy child 200 times at moments it does not choose, and after each kill compares the
// file with what the child had confirmed.
TEST(SeveralPcs, KilledAtRandomMomentsNothingConfirmedIsLostAndNoRecordMixed)
{
    TempDir dir;
    const std::string path = dir.file("2026.dbx");
    const std::string log = dir.file("confirmed.txt");
    writeDatabase(path, "pw", {versioned(1)});
    // The fixed seed repeats the same delays in each run; how far the child gets in that time
    // still depends on the machine.
    std::mt19937 random(20261215);
    int version = 1;
    // The version found in the file after the last kill. It may be newer than the last confirmed
    // one, and later rounds must not fall below it.
    int knownVersion = 1;
    int nextNumber = 100;
    int kills = 0;
    int cutAppends = 0;
    std::size_t confirmedAdds = 0;
    std::size_t confirmedChanges = 0;
    // Another PC's copy of the applications in memory, kept across the rounds, caught up after each kill.
    RecordMirror watching;
    for (int round = 0; round < 200; ++round) {
        const int firstVersion = version + 1;
        const int firstNumber = nextNumber;
        ::unlink(log.c_str());
        const pid_t pid = startChild([&] {
            RecordingNotices notices;
            RecordMirror mirror;
            const StoreContext ctx{path, notices, nullptr, true, 3000, nullptr, &mirror};
            DatabaseHeader header;
            readHeader(path, header);
            // Read from the file because the killed child before it may have stored a change
            // without confirming it, and changeRecord accepts only the record as it now stands.
            RequestRecord current = readStored(path).records.at(0);
            // Has no end of its own; only the kill stops it.
            for (int i = 0;; ++i) {
                const RequestRecord next = versioned(firstVersion + i);
                // current moves on only after a stored change, and before the confirmation. With a
                // stale record every later change would be refused.
                if (changeRecord(ctx, {"ANNA", "NOWAK", "2015-01-01", "SP 1"}, current, "1", recordValues(next), {}) ==
                    ChangeOutcome::Changed) {
                    current = next;
                    confirm(log, "v" + std::to_string(firstVersion + i));
                }
                const std::string number = std::to_string(firstNumber + i);
                const RequestRecord added = makeRecord("DZIECKO", number, "2015-01-01", "SP 1", number);
                if (addRecord(ctx, header, added, number).outcome == AddOutcome::Added)
                    confirm(log, "n" + number);
            }
            return 0;
        });
        // Up to 60 ms: on a loaded machine (the tests run two at a time) a child needs that long for a few saves.
        ::usleep(std::uniform_int_distribution<int>(1000, 60000)(random));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ++kills;
        // Starts from the version already seen, so a round in which the child confirmed no change
        // still checks that none went backwards.
        int lastVersion = knownVersion;
        for (const std::string& line : lines(log)) {
            if (line[0] == 'v')
                lastVersion = std::stoi(line.substr(1));
            else
                nextNumber = std::max(nextNumber, std::stoi(line.substr(1)) + 1);
        }
        Stored stored = readStored(path);
        if (stored.partialTail) {
            // The process was killed inside the write of a record it never confirmed. Every read warns of that part
            // and uses none of it, the watcher's copy too, until the next add writes over it, as this one does.
            ++cutAppends;
            ASSERT_EQ(stored.walked, Walked::Part) << "round " << round;
            ASSERT_EQ(stored.notes, std::vector<Note>{Problem::ReadWrite});
            // Compares only the list while the partial record is there; the full comparison comes
            // at the end of the round, when the file is whole again.
            ASSERT_EQ(mirrorListDiffersFromFile(path, watching), "") << "round " << round;
            RecordingNotices notices;
            DatabaseHeader header;
            readHeader(path, header);
            // Numbers of their own: the killed process may have stored its next one unconfirmed.
            const std::string number = std::to_string(90000 + round);
            ASSERT_EQ(
                addRecord({path, notices}, header, makeRecord("NASTEPNE", number, "2015-01-01", "SP 1", number), number)
                    .outcome,
                AddOutcome::Added);
            // Logged after the loop above has read the log, so nextNumber does not jump to the
            // 90000s, yet the add is still checked as a confirmed one below.
            confirm(log, "n" + number);
            stored = readStored(path);
        }
        ASSERT_TRUE(stored.ok) << "round " << round;
        const RecordValues anna = recordValues(stored.records.at(0));
        ASSERT_EQ(anna.applicant, anna.remarks) << "a record mixed of two versions";
        ASSERT_EQ(anna.applicant, anna.attachments);
        // The mark before the number is 7 characters long, so "WERSJA 12" gives 12.
        const int storedVersion = std::stoi(anna.applicant.substr(7));
        // Newer is allowed: the child may die after storing version 6 but before confirming it,
        // when 5 is the last one in the log.
        ASSERT_GE(storedVersion, lastVersion) << "a confirmed change was lost";
        knownVersion = storedVersion;
        // The first round starts at version 2, which makes the next start at 100003, so no two
        // rounds can write the same version.
        version = firstVersion + 100000; // beyond every version the child may have tried
        std::set<std::string> numbers;
        for (const RequestRecord& r : stored.records)
            ASSERT_TRUE(numbers.insert(fieldText(r.number)).second);
        for (const std::string& line : lines(log)) {
            if (line[0] == 'n') {
                ASSERT_TRUE(numbers.count(line.substr(1))) << "confirmed application " << line << " lost";
            }
            ++(line[0] == 'n' ? confirmedAdds : confirmedChanges);
        }
        ASSERT_EQ(mirrorDiffersFromFile(path, watching), "") << "round " << round;
    }
    EXPECT_EQ(kills, 200);
    // Keeps the test from passing on empty logs, where there would be nothing to lose.
    EXPECT_GT(confirmedAdds + confirmedChanges, 20u) << "the processes were killed before they stored anything";
    std::printf("killed %d times (%d inside an append): %zu confirmed applications and %zu confirmed changes, none "
                "lost\n",
                kills, cutAppends, confirmedAdds, confirmedChanges);
}

// Takes write permission from the database and its folder, then checks in a child process that
// reading works and that each change is refused.
TEST(SeveralPcs, AReadOnlyDatabaseIsReadAndRefusesEveryChangeAtOnce)
{
    TempDir dir;
    const std::string path = dir.file("2025.dbx");
    const std::string schools = dir.file("szkoly.dbp");
    writeDatabase(path, "pw", {makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1")});
    // The list is saved first, while files can still be created in the folder.
    RecordingNotices setup;
    ASSERT_TRUE(saveSchools(schools, {"SP 1"}, setup));
    // Shared with the other users of the office, as its administrator set it up.
    ::chmod(schools.c_str(), 0644);
    ::chmod(path.c_str(), 0444);
    ::chmod(dir.path().c_str(), 0555);
    const std::string before = readBytes(path);
    // Root may write anywhere: the check runs as an ordinary user, as an office PC does.
    const int code = inChild([&] {
        // The group is changed first: once setuid has given up root, the process could no longer
        // change it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 10;
        // Each check returns a code of its own, so the value seen by the parent names the step
        // that failed.
        if (isWritable(path))
            return 11;
        RecordingNotices notices;
        const StoreContext ctx{path, notices};
        DatabaseHeader header;
        readHeader(path, header);
        std::size_t seen = 0;
        if (readAll(ctx, [&](const RequestRecord&) { ++seen; }) != Walked::Whole || seen != 1)
            return 12;
        if (openRecord(ctx, {"ANNA", "NOWAK", "2015-01-01", "SP 1"}, 0).status != OpenStatus::Found)
            return 13;
        if (!loadSchools(schools, notices).ok)
            return 14;
        const RequestRecord added = makeRecord("EWA", "X", "2015-01-01", "SP 1", "2");
        if (addRecord(ctx, header, added, "2").outcome != AddOutcome::Refused)
            return 15;
        if (changeRecord(ctx, {"ANNA", "NOWAK", "2015-01-01", "SP 1"},
                         makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1"), "1", recordValues(added),
                         {}) != ChangeOutcome::Refused)
            return 16;
        // Exactly two notes, one from the add and one from the change; the reads before them must
        // not warn about a file they cannot write.
        if (notices.notes != std::vector<Note>(2, Note(Problem::ReadOnly)))
            return 17;
        return 0;
    });
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(readBytes(path) == before);
}

// Checks a copy made under a shared lock byte for byte, then that a writer's lock keeps the copy
// from being made at all.
TEST(SeveralPcs, ABackupCopyIsWholeAndWaitsForAWriter)
{
    TempDir dir;
    const std::string path = dir.file("2026.dbx");
    std::vector<RequestRecord> records(3000, makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1"));
    writeDatabase(path, "pw", records); // about 2.9 MB: copied in several pieces
    std::string error;
    ASSERT_EQ(copyUnderSharedLock(path, path, dir.file("copy.dbx"), error), CopyResult::Copied) << error;
    EXPECT_TRUE(readBytes(dir.file("copy.dbx")) == readBytes(path));
    EXPECT_EQ(copyUnderSharedLock(dir.file("none.dbx"), dir.file("none.dbx"), dir.file("x"), error),
              CopyResult::Missing);

    File writer(path, nullptr); // another PC in the middle of a save
    ASSERT_TRUE(writer.open(File::Mode::ReadWrite));
    ASSERT_EQ(writer.lock(LockKind::Exclusive, 0), LockResult::Held);
    // The shared lock cannot be had beside the exclusive one, so the copy gives up after 50 ms.
    EXPECT_EQ(copyUnderSharedLock(path, path, dir.file("late.dbx"), error, 50), CopyResult::Locked);
    // A copy that never got its lock must not leave a target file that could be taken for a
    // backup.
    EXPECT_FALSE(fileExists(dir.file("late.dbx")));
}

// Three PCs save without a pause between their saves; a fourth one's reads (a refill, an export) still get in
// within the ordinary wait each time, because a waiting reader is let in before the next save.
TEST(SeveralPcs, AReaderGetsInWhileThreePcsSaveAtFullSpeed)
{
    TempDir dir;
    const std::string path = dir.file("2026.dbx");
    // The savers run until this file exists; the test creates it once the reads are done.
    const std::string stop = dir.file("stop");
    std::vector<RequestRecord> records;
    for (int i = 0; i < 3000; ++i)
        records.push_back(makeRecord("DZIECKO", "N" + std::to_string(i), "2015-01-01", "SP 1", std::to_string(i)));
    writeDatabase(path, "pw", records, "2999");
    const std::string log = dir.file("adds.txt");

    std::vector<pid_t> children;
    for (int pc = 0; pc < 3; ++pc)
        children.push_back(startChild([&, pc] {
            RecordingNotices notices;
            const StoreContext ctx{path, notices, nullptr, true, 60000};
            DatabaseHeader header;
            readHeader(path, header, nullptr, 60000);
            int added = 0;
            for (int i = 0; !fileExists(stop); ++i) {
                // PC 0 counts from 100000, PC 1 from 200000 and PC 2 from 300000, clear of each
                // other at first and of the 0 to 2999 already stored, so adds are not turned down
                // as duplicates.
                const std::string number = std::to_string(100000 * (pc + 1) + i);
                const RequestRecord record =
                    makeRecord("PC" + std::to_string(pc), "N" + number, "2015-01-01", "SP 1", number);
                added += addRecord(ctx, header, record, number).outcome == AddOutcome::Added;
            }
            // One line per saver with its total, added up by the test at the end.
            confirm(log, std::to_string(added));
            return notices.notes.empty() ? 0 : 1;
        }));
    // Let the savers get going first.
    while (readBytes(path).size() < headerSize + recordSize * (records.size() + 30))
        ::usleep(1000);

    // Taken after the savers have got going, so the growth measured later comes only from the time
    // of the reads.
    const std::size_t sizeBeforeReads = readBytes(path).size();
    int readsDone = 0;
    double longestWaitMs = 0;
    // The reader lists from its copy in memory, which follows the savers' log between the reads.
    RecordMirror mirror;
    for (int read = 0; read < 30; ++read) {
        RecordingNotices notices;
        const StoreContext ctx{path, notices, nullptr, true, 3000, nullptr, &mirror}; // the ordinary wait of 3 s
        std::size_t seen = 0;
        const auto start = std::chrono::steady_clock::now();
        const auto count = [&](std::uint64_t, const RecordSummary&) { ++seen; };
        // Records are only added, so a whole read must give at least the 3000 of the start; how
        // many more depends on the savers.
        if (listSummaries(ctx, count) == Walked::Whole && seen >= records.size())
            ++readsDone;
        else
            ADD_FAILURE() << "read " << read << ": " << ::testing::PrintToString(notices.notes);
        // The longest wait is only printed. What fails a read that waits too long is the 3000 ms
        // limit in its context.
        longestWaitMs = std::max(
            longestWaitMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Each add appends one record, so the growth of the file divided by the record size gives the
    // number of adds.
    const std::size_t addedDuringReads = (readBytes(path).size() - sizeBeforeReads) / recordSize;
    writeBytes(stop, "");
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a saving PC saw a warning";
    }
    int adds = 0;
    for (const std::string& line : lines(log))
        adds += std::stoi(line);
    EXPECT_EQ(readsDone, 30);
    // Compared only after the savers have ended, because a file still growing would differ from
    // any copy.
    EXPECT_EQ(mirrorDiffersFromFile(path, mirror), "");
    // Nor are the savers kept out by the readers.
    EXPECT_GT(addedDuringReads, 0u);
    std::printf("30 reads beside 3 saving PCs: %d done, longest %.0f ms; %zu adds during the reads, %d in all\n",
                readsDone, longestWaitMs, addedDuringReads, adds);
}

// A wait that the windows decide goes on past the time limit until the file is free, or ends with nothing done and
// nothing said when the clerk stops it.
TEST(SeveralPcs, AWaitThatTheClerkDecidesOutlastsTheTimeLimitOrEndsSilently)
{
    TempDir dir;
    const std::string path = dir.file("2026.dbx");
    writeDatabase(path, "pw", {makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1")});
    // Held by pointer so that the callback below can destroy it in the middle of a wait, which
    // closes the file and frees the lock.
    auto other = std::make_unique<File>(path, nullptr);
    ASSERT_TRUE(other->open(File::Mode::ReadWrite));
    ASSERT_EQ(other->lock(LockKind::Exclusive, 0), LockResult::Held);

    // Stands in for the windows: decide answers whether to go on waiting, and ended counts how
    // often a wait was reported as over.
    struct Clerk : LockWait
    {
        std::function<bool(std::chrono::milliseconds)> decide;
        int ended = 0;
        bool keepWaiting(const std::string&, std::chrono::milliseconds waited) override { return decide(waited); }
        void waitEnded() override { ++ended; }
    } clerk;
    RecordingNotices notices;
    // A limit of 20 ms, far below the waits that follow, so that any longer wait must come from
    // the clerk's decision.
    StoreContext ctx{path, notices, nullptr, true, 20};
    ctx.wait = &clerk;

    // The other PC lets go well after the 20 ms limit.
    clerk.decide = [&](std::chrono::milliseconds waited) {
        if (waited > std::chrono::milliseconds(150))
            other.reset();
        return true;
    };
    DatabaseHeader header;
    EXPECT_EQ(addRecord(ctx, header, makeRecord("EWA", "X", "2015-01-01", "SP 1", "2"), "2").outcome,
              AddOutcome::Added);
    // One end for the whole wait, however often keepWaiting was asked during it.
    EXPECT_EQ(clerk.ended, 1);

    other = std::make_unique<File>(path, nullptr);
    ASSERT_TRUE(other->open(File::Mode::ReadWrite));
    ASSERT_EQ(other->lock(LockKind::Exclusive, 0), LockResult::Held);
    const std::string before = readBytes(path);
    // Says yes until 100 ms have passed and then stops the wait while the lock is still held.
    clerk.decide = [](std::chrono::milliseconds waited) { return waited < std::chrono::milliseconds(100); };
    EXPECT_EQ(addRecord(ctx, header, makeRecord("OLA", "Y", "2015-01-01", "SP 1", "3"), "3").outcome,
              AddOutcome::Refused);
    // Reading has a result of its own for a stopped wait; the add and the change report Refused,
    // as they do for a busy file.
    EXPECT_EQ(readAll(ctx, [](const RequestRecord&) {}), Walked::Cancelled);
    EXPECT_EQ(changeRecord(ctx, {"ANNA", "NOWAK", "2015-01-01", "SP 1"},
                           makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1"), "1",
                           recordValues(makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1")), nullptr),
              ChangeOutcome::Refused);
    // The wait that succeeded and the three that were stopped each report their end once.
    EXPECT_EQ(clerk.ended, 4);
    // A stopped wait leaves no Busy note, unlike one that runs out of time without a clerk.
    EXPECT_TRUE(notices.notes.empty());
    EXPECT_TRUE(readBytes(path) == before);
}
