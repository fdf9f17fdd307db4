/*
 * Runs the record store's operations on real files in a temporary directory and checks three
 * things: the result, the notes raised and the bytes left in the file. The fixture starts each of
 * its tests with a database of no records and its header in memory; a test then fills the file,
 * calls operations through a fresh context and compares. Positions are written out as numbers: a
 * header of 27 bytes, then records of 952 bytes each. Failures come from a FaultPlan, which first
 * counts the steps of a walk and then makes the nth one fail. Notes pile up in one list, so a test
 * clears them before it checks the next operation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <unistd.h>

#include "storage/database_file.h"
#include "storage/record_store.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"

using namespace baza;
using namespace testing_support;

namespace {

// The test framework makes a new object for each test, so the directory, header and notes never
// pass from one test to another.
class RecordStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file("2007.dbx");
        writeDatabase(path, "pw", {});
        readHeader(path, header);
    }

    // Each call makes a new context, but they all write to the same notices. Without a plan no
    // step is made to fail.
    StoreContext ctx(FaultPlan* faults = nullptr) { return StoreContext{path, notices, faults}; }

    // The last record with the key, as the show page opens it.
    std::optional<RequestRecord> opened(const RecordKey& key)
    {
        const OpenedRecord found = openRecord(ctx(), key, std::nullopt);
        // A file that could not be read gives an empty answer too, so a test that must tell that
        // from a missing record asks openRecord itself.
        if (found.status != OpenStatus::Found)
            return std::nullopt;
        return found.record;
    }

    std::vector<std::string> firstNamesOfAll()
    {
        std::vector<std::string> names;
        // The walk's result is dropped here; a test that cares whether the walk was whole looks at
        // the notes or calls readAll itself.
        readAll(ctx(), [&](const RequestRecord& r) { names.push_back(fieldText(r.firstName)); });
        return names;
    }

    // Replaces the whole database but leaves the header member as SetUp read it.
    void fill(const std::vector<RequestRecord>& records) { writeDatabase(path, "pw", records); }

    TempDir dir;
    std::string path;
    DatabaseHeader header;
    RecordingNotices notices;
};

// The fields not given take makeRecord's values. The changed remarks make the result differ from a
// record built with the same key, so that a rewrite shows in the bytes. The number in a change
// comes from changeRecord's own argument.
RecordValues valuesOf(const std::string& first, const std::string& last, const std::string& birth,
                      const std::string& school)
{
    RecordValues values = recordValues(makeRecord(first, last, birth, school, "1"));
    values.remarks = "ZMIENIONY";
    return values;
}

} // namespace

// With nothing to find, each operation has a quiet answer of its own: -1 for the person, no record
// opened, a whole walk of zero records, and Vanished for a change. None of them raises a note or
// writes a byte, so the file keeps its 27 bytes of header.
TEST_F(RecordStore, EmptyDatabase)
{
    const auto dup = findDuplicate(ctx(), "A", "B", "2000-01-01", "S", "1");
    EXPECT_EQ(dup.personIndex, -1);
    EXPECT_FALSE(dup.numberTaken);
    EXPECT_FALSE(opened({"A", "B", "2000-01-01", "S"}).has_value());
    EXPECT_TRUE(firstNamesOfAll().empty());
    int found = 0;
    EXPECT_EQ(searchRecordsIndexed(ctx(), SearchCriteria{}, [&](std::uint64_t, const RequestRecord&) { ++found; }),
              Walked::Whole);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(changeRecord(ctx(), {"A", "B", "2000-01-01", "S"}, makeRecord("A", "B", "2000-01-01", "S", "1"), "1",
                           valuesOf("A", "B", "2000-01-01", "S"), {}),
              ChangeOutcome::Vanished);
    EXPECT_EQ(readBytes(path).size(), 27u);
    EXPECT_TRUE(notices.notes.empty());
}

TEST_F(RecordStore, AppendWritesRecordThenHeaderNumber)
{
    const RequestRecord record = makeRecord("ANNA", "NOWAK", "2000-05-06", "SP 1", "12345");
    ASSERT_EQ(addRecord(ctx(), header, record, "12345").outcome, AddOutcome::Added);
    const std::string bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 27u + 952u);
    // The last number takes the header's final six bytes, 21 to 26: a length byte and room for
    // five characters. The literal is split because a hex escape would otherwise swallow the
    // digits after it.
    EXPECT_EQ(bytes.substr(21, 6), std::string("\x05"
                                               "12345"));
    EXPECT_EQ(bytes.substr(27), recordBytes(record));
    EXPECT_EQ(plainText(header.lastNumber), "12345");
    // The number 57 is lower than 12345 and still becomes the last one: the header keeps the
    // number of the latest add, not the highest.
    const AddResult second = addRecord(ctx(), header, makeRecord("B", "C", "2001-01-01", "S", "57"), "57");
    ASSERT_EQ(second.outcome, AddOutcome::Added);
    EXPECT_EQ(second.lastNumber, "57");
    EXPECT_FALSE(second.notice.has_value());
    // The unused bytes are zero, so nothing of 12345 stays behind the shorter number. The length 6
    // has to be given, since the string would otherwise stop at its first zero byte.
    EXPECT_EQ(readBytes(path).substr(21, 6), std::string("\x02"
                                                         "57\0\0\0",
                                                         6));
    EXPECT_EQ(readBytes(path).size(), 27u + 2 * 952u);
    EXPECT_TRUE(notices.notes.empty());
}

TEST_F(RecordStore, DuplicateFindsLastPersonAndNumberIndependently)
{
    fill({makeRecord("ANNA", "NOWAK", "2000-05-06", "SP 1", "1"), makeRecord("JAN", "KOS", "2001-01-01", "SP 2", "7"),
          makeRecord("ANNA", "NOWAK", "2000-05-06", "SP 1", "3")});
    // The person and the number are looked up apart from each other, so one record can give the
    // index while another takes the number. Person is the index of the last record with all four
    // key fields equal, or -1. In the last rows a change of case or a longer text that merely
    // begins with SP 2 is no match, and an empty number is not taken.
    const struct
    {
        const char *first, *last, *birth, *school, *number;
        long person;
        bool taken;
    } cases[] = {
        {"ANNA", "NOWAK", "2000-05-06", "SP 1", "9", 2, false}, // the later one wins
        {"EWA", "NOWAK", "2000-05-06", "SP 1", "7", -1, true},  // another person, same number
        {"JAN", "KOS", "2001-01-01", "SP 2", "70", 1, false},   // numbers compare as texts
        {"anna", "NOWAK", "2000-05-06", "SP 1", "", -1, false},
        {"JAN", "KOS", "2001-01-01", "SP 2XXXXXXXXXXXXXXXXXX", "7", -1, true},
    };
    for (const auto& c : cases) {
        const auto dup = findDuplicate(ctx(), c.first, c.last, c.birth, c.school, c.number);
        EXPECT_EQ(dup.personIndex, c.person) << c.first << " " << c.number;
        EXPECT_EQ(dup.numberTaken, c.taken) << c.first << " " << c.number;
    }
    // Opening by key follows the same rule as the duplicate check: of records 0 and 2 with this
    // key, the later one is shown.
    const auto later = opened({"ANNA", "NOWAK", "2000-05-06", "SP 1"});
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(fieldText(later->number), "3");
}

TEST_F(RecordStore, SearchCriteriaAreWholeAndExact)
{
    // The numbers are picked to catch loose matching: 12 is the beginning of 123, and the star of
    // the third record must be found as a plain character. KOWALSKA and KOWALSKI differ in the
    // last letter only.
    auto a = makeRecord("ANNA", "KOWALSKA", "1980-01-01", "SP 1", "123");
    auto b = makeRecord("JAN", "KOWALSKI", "2001-02-03", "SP 2", "12");
    auto c = makeRecord("ŁUCJA", "KOWALSKI", "2001-02-03", "SP 1", "*");
    storeField(c.status, "Archiwum");
    fill({a, b, c});
    // Gathers first names in the order handed over, so the comparisons below check the file order
    // as well as the choice. Each search must also report a whole walk, even when it finds
    // nothing.
    auto run = [&](const SearchCriteria& criteria) {
        std::vector<std::string> found;
        EXPECT_EQ(searchRecordsIndexed(
                      ctx(), criteria,
                      [&](std::uint64_t, const RequestRecord& r) { found.push_back(fieldText(r.firstName)); }),
                  Walked::Whole);
        return found;
    };
    using V = std::vector<std::string>;
    // Criteria left empty limit nothing, so this one matches every record.
    SearchCriteria all;
    EXPECT_EQ(run(all), (V{"ANNA", "JAN", "ŁUCJA"}));
    SearchCriteria bySurname;
    bySurname.lastName = "KOWALSKI";
    EXPECT_EQ(run(bySurname), (V{"JAN", "ŁUCJA"}));
    SearchCriteria byNumber;
    byNumber.number = "12";
    EXPECT_EQ(run(byNumber), (V{"JAN"}));
    byNumber.number = "*";
    EXPECT_EQ(run(byNumber), (V{"ŁUCJA"}));
    SearchCriteria byDate;
    byDate.birthDate = "2001-02-03";
    // Two criteria must both hold: the date fits JAN and ŁUCJA, the school fits ANNA and ŁUCJA, so
    // only ŁUCJA is left.
    byDate.school = "SP 1";
    EXPECT_EQ(run(byDate), (V{"ŁUCJA"}));
    SearchCriteria byStatus;
    // The first two records keep the status that makeRecord gave them; only the third was set to
    // another.
    byStatus.status = "Poradnia";
    EXPECT_EQ(run(byStatus), (V{"ANNA", "JAN"}));
    SearchCriteria lower;
    lower.firstName = "anna";
    EXPECT_EQ(run(lower), V{});
}

TEST_F(RecordStore, UpdateRewritesEveryMatchInPlace)
{
    fill({makeRecord("ANNA", "NOWAK", "2000-05-06", "SP 1", "1"), makeRecord("JAN", "KOS", "2001-01-01", "SP 2", "7"),
          makeRecord("ANNA", "NOWAK", "2000-05-06", "SP 1", "3")});
    const std::string before = readBytes(path);
    bool closed = false;
    // The new values alter the key itself, ANNA to ANIA and SP 1 to SP 3, while the records to
    // rewrite are still picked by the old key.
    const RecordValues values = valuesOf("ANIA", "NOWAK", "2000-05-06", "SP 3");
    const RecordKey key{"ANNA", "NOWAK", "2000-05-06", "SP 1"};
    const std::optional<RequestRecord> last = opened(key);
    ASSERT_TRUE(last.has_value());
    // The state handed in is that of the last match, number 3, but the first match, number 1, is
    // rewritten as well, and both end up with number 5.
    EXPECT_EQ(changeRecord(ctx(), key, *last, "5", values, [&] { closed = true; }), ChangeOutcome::Changed);
    EXPECT_FALSE(closed);
    const std::string after = readBytes(path);
    ASSERT_EQ(after.size(), before.size());
    const std::string replacement = recordBytes(buildRecord(values, "5"));
    // The matches begin at bytes 27 and 1931 and become the same bytes. JAN's record between them,
    // at 979, and the header must stay as they were: a change does not touch the last number.
    EXPECT_EQ(after.substr(27, 952), replacement);
    EXPECT_EQ(after.substr(27 + 952, 952), before.substr(27 + 952, 952));
    EXPECT_EQ(after.substr(27 + 2 * 952, 952), replacement);
    EXPECT_EQ(after.substr(0, 27), before.substr(0, 27));
}

TEST_F(RecordStore, PartialLastRecordIsWarnedNeverUsedAndAppendStaysInLine)
{
    const auto a = makeRecord("ANNA", "NOWAK", "2000-05-06", "SP 1", "1");
    fill({a});
    // 500 of a record's 952 bytes: enough to hold ZOFIA's name, so a reader that took the part for
    // a record would show her.
    writeBytes(path, readBytes(path) + recordBytes(makeRecord("ZOFIA", "X", "2000-01-01", "S", "2")).substr(0, 500));

    EXPECT_EQ(firstNamesOfAll(), std::vector<std::string>{"ANNA"});
    EXPECT_EQ(notices.notes, std::vector<Note>{Problem::ReadWrite});
    EXPECT_EQ(readAll(ctx(), [](const RequestRecord&) {}), Walked::Part) << "the partial record was not read";
    notices.notes.clear();

    // Number 2 stands only in the part, so it counts as free. The note is Write here, where the
    // walks above raised ReadWrite.
    const DuplicateResult partial = findDuplicate(ctx(), "ZOFIA", "X", "2000-01-01", "S", "2");
    EXPECT_FALSE(partial.numberTaken);
    EXPECT_TRUE(partial.complete) << "every whole record was read";
    EXPECT_EQ(notices.notes, std::vector<Note>{Problem::Write});
    // A failed read means that a duplicate may have gone unseen, and complete tells the caller so.
    // A partial record alone does not, since no whole record was missed.
    FaultPlan readFails{3}; // open, size, read
    EXPECT_FALSE(findDuplicate(ctx(&readFails), "ANNA", "NOWAK", "2000-05-06", "SP 1", "1").complete);
    notices.notes.clear();

    // A change rewrites the whole records and notes the partial one, but it did not fail.
    bool closed = false;
    RecordValues changed = recordValues(a);
    changed.remarks = "NOWE";
    EXPECT_EQ(changeRecord(ctx(), {"ANNA", "NOWAK", "2000-05-06", "SP 1"}, a, "1", changed, [&] { closed = true; }),
              ChangeOutcome::Changed);
    EXPECT_FALSE(closed);
    EXPECT_EQ(notices.notes, std::vector<Note>{Problem::ReadWrite});
    EXPECT_EQ(readBytes(path).substr(27, 952), recordBytes(buildRecord(changed, "1")));
    // The change leaves the part where it is: 27 + 952 + 500 = 1479 bytes, as before.
    EXPECT_EQ(readBytes(path).size(), 27u + 952u + 500u);
    notices.notes.clear();

    const auto b = makeRecord("JAN", "KOS", "2001-01-01", "SP 2", "7");
    // The add begins at the boundary after the last whole record, byte 979, and covers the 500
    // bytes of the part, so the file ends at 1931. Adding at the old end would put this record and
    // those after it out of line.
    ASSERT_EQ(addRecord(ctx(), header, b, "7").outcome, AddOutcome::Added);
    const std::string bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 27u + 2 * 952u);
    EXPECT_EQ(bytes.substr(27 + 952), recordBytes(b));
    EXPECT_EQ(firstNamesOfAll(), (std::vector<std::string>{"ANNA", "JAN"}));
}

// A database removed, moved or renamed since the login: every operation says so in one note that names the file,
// raises nothing, and changes nothing.
TEST_F(RecordStore, DeletedFileGivesOneNoteNamingItPerOperation)
{
    std::remove(path.c_str());
    const RecordKey key{"A", "B", "2000-01-01", "S"};
    // The note carries the path, so comparing with it checks the file named as well as the kind of
    // problem and the count of one.
    const std::vector<Note> once{Note{Problem::Missing, {}, path}};
    const RequestRecord record = makeRecord("A", "B", "2000-01-01", "S", "1");
    int handed = 0;
    bool closed = false;
    // Each entry answers true if its operation ended in any way other than the refusal expected of
    // it, so false is the right answer throughout. A missing file makes openRecord say Busy: it
    // could not look, which is not the same as finding no such record.
    const std::vector<std::pair<const char*, std::function<bool()>>> operations = {
        {"findDuplicate", [&] { return findDuplicate(ctx(), "A", "B", "2000-01-01", "S", "1").complete; }},
        {"addRecord", [&] { return addRecord(ctx(), header, record, "1").outcome != AddOutcome::Refused; }},
        {"readAll", [&] { return readAll(ctx(), [&](const RequestRecord&) { ++handed; }) != Walked::Nothing; }},
        {"readAllIndexed",
         [&] {
             return readAllIndexed(ctx(), [&](std::uint64_t, const RequestRecord&) { ++handed; }) != Walked::Nothing;
         }},
        {"searchRecordsIndexed",
         [&] {
             return searchRecordsIndexed(ctx(), SearchCriteria{},
                                         [&](std::uint64_t, const RequestRecord&) { ++handed; }) != Walked::Nothing;
         }},
        {"openRecord", [&] { return openRecord(ctx(), key, 0).status != OpenStatus::Busy; }},
        {"openRecord without a hint", [&] { return openRecord(ctx(), key, std::nullopt).status != OpenStatus::Busy; }},
        {"changeRecord",
         [&] {
             return changeRecord(ctx(), key, record, "1", valuesOf("A", "B", "2000-01-01", "S"),
                                 [&] { closed = true; }) != ChangeOutcome::Refused;
         }},
    };
    for (const auto& [name, run] : operations) {
        SCOPED_TRACE(name);
        notices.notes.clear();
        // Starts as true so that an operation that throws, and so never assigns it, fails the next
        // check too.
        bool succeeded = true;
        EXPECT_NO_THROW(succeeded = run());
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(notices.notes, once);
    }
    EXPECT_EQ(handed, 0);
    EXPECT_FALSE(closed);
    // An operation that opened the file so as to create it when missing would leave an empty
    // database here.
    EXPECT_FALSE(fileExists(path));
}

// The handler keeps B before it raises, so both names stay and C is never handed over. The
// exception ends inside readAll, which answers Part; no note is raised, as the file was not at
// fault.
TEST_F(RecordStore, ReadAllCatchesAHandlerErrorAndKeepsWhatWasHanded)
{
    fill({makeRecord("A", "1", "2000-01-01", "S", "1"), makeRecord("B", "2", "2000-01-01", "S", "2"),
          makeRecord("C", "3", "2000-01-01", "S", "3")});
    std::vector<std::string> names;
    EXPECT_EQ(readAll(ctx(),
                      [&](const RequestRecord& r) {
                          names.push_back(fieldText(r.firstName));
                          if (names.size() == 2)
                              throw std::runtime_error("handler failed");
                      }),
              Walked::Part);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(notices.notes.empty());
}

TEST_F(RecordStore, DamagedLengthBytesNeverReachPastAField)
{
    auto record = makeRecord("ANNA", "NOWAK", "2000-05-06", "SP 1", "1");
    // Both lengths are larger than their fields can hold. The text read back must stop at the 20
    // characters of the first name field instead of running on into the fields behind it.
    record.firstName.length = 255;
    record.number.length = 200;
    fill({record});
    const auto names = firstNamesOfAll();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].size(), 20u);
}

// Stands outside the fixture, with its own directory and context, and fills a file with maxRecords
// records.
TEST(RecordStoreFull, AFullFileTakesNoMoreAndEveryRecordIsWalked)
{
    TempDir dir;
    const std::string path = dir.file("full.dbx");
    const RequestRecord filler = makeRecord("A", "B", "2000-01-01", "S", "1");
    {
        writeDatabase(path, "", {});
        std::string body;
        body.reserve(maxRecords * recordSize);
        // The records are put together in memory and written at once, past addRecord, so reaching
        // the limit does not take maxRecords separate adds.
        for (std::size_t i = 0; i < maxRecords; ++i)
            body += recordBytes(filler);
        writeBytes(path, readBytes(path) + body);
    }
    RecordingNotices notices;
    StoreContext ctx{path, notices, nullptr};
    DatabaseHeader header;
    readHeader(path, header);
    std::size_t count = 0;
    EXPECT_EQ(readAll(ctx, [&](const RequestRecord&) { ++count; }), Walked::Whole);
    EXPECT_EQ(count, maxRecords);
    const auto sizeBefore = readBytes(path).size();
    // A refused add must leave everything as it was: one note, the same file size, and the last
    // number in the caller's header still 0.
    EXPECT_EQ(addRecord(ctx, header, makeRecord("C", "D", "2000-01-01", "S", "2"), "2").outcome, AddOutcome::Refused);
    EXPECT_EQ(notices.notes, std::vector<Note>{Problem::Full});
    EXPECT_EQ(readBytes(path).size(), sizeBefore);
    EXPECT_EQ(plainText(header.lastNumber), "0");
}

TEST_F(RecordStore, FileCutShorterDuringAWalkIsAWarningNotACrash)
{
    // Something that ignores the locks (a copy put back over the file while a PC reads it) cuts the file between
    // two chunks of a walk (512 records each): the next read comes short.
    std::vector<RequestRecord> records;
    // 1100 records make three chunks: 0 to 511, 512 to 1023 and 1024 to 1099.
    for (int i = 0; i < 1100; ++i)
        records.push_back(makeRecord("N" + std::to_string(i), "S", "2000-01-01", "SP", std::to_string(i)));
    fill(records);
    std::vector<std::uint64_t> seen;
    const Walked walked = readAllIndexed(ctx(), [&](std::uint64_t index, const RequestRecord& record) {
        EXPECT_EQ(fieldText(record.firstName), "N" + std::to_string(index));
        seen.push_back(index);
        // Record 511 is the last of the first chunk. Cutting the file down to its header at this
        // point leaves the records already in memory untouched and takes away all that the next
        // read would fetch.
        if (index == 511) {
            ASSERT_EQ(::truncate(path.c_str(), headerSize), 0);
        }
    });
    EXPECT_EQ(walked, Walked::Part);
    // Exactly one chunk was handed over. The count also shows that the second chunk was not read
    // before the first was done, or its records would have come too.
    EXPECT_EQ(seen.size(), 512u);
    EXPECT_EQ(notices.notes, std::vector<Note>{Problem::ReadWrite});
}

TEST_F(RecordStore, AFailedStepOfALargeWalkLosesOnlyWhatItRead)
{
    // Six chunks, the last one short: large enough to be read a chunk ahead on another thread.
    const std::uint64_t count = 5 * 512 + 100;
    std::vector<RequestRecord> records;
    for (std::uint64_t i = 0; i < count; ++i)
        records.push_back(makeRecord("N" + std::to_string(i), "S", "2000-01-01", "SP", std::to_string(i)));
    fill(records);
    int steps = 0;
    {
        // A run without a fault counts the steps: the open, the lock, the size, the reads of the
        // chunks and the close. The test then repeats the walk once for each step and lets that
        // one fail.
        FaultPlan counting;
        readAllIndexed(ctx(&counting), [](std::uint64_t, const RequestRecord&) {});
        steps = counting.steps;
    }
    ASSERT_GT(steps, 6);
    std::set<std::uint64_t> chunksLost;
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("failing step " + std::to_string(n) + " of " + std::to_string(steps));
        notices.notes.clear();
        FaultPlan faults{n};
        std::vector<std::uint64_t> seen;
        // Each record's name holds its index, so records handed over under the wrong index after a
        // lost chunk would show here.
        const Walked walked = readAllIndexed(ctx(&faults), [&](std::uint64_t index, const RequestRecord& record) {
            EXPECT_EQ(fieldText(record.firstName), "N" + std::to_string(index));
            seen.push_back(index);
        });
        ASSERT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        if (n == steps) { // the close: every record was handed over, and the walk says it did not end well
            EXPECT_EQ(walked, Walked::Part);
            EXPECT_EQ(seen.size(), count);
            continue;
        }
        EXPECT_EQ(notices.notes, std::vector<Note>{Problem::ReadWrite});
        if (seen.empty()) { // the open, the lock or the size
            EXPECT_EQ(walked, n <= 3 ? Walked::Nothing : Walked::Part) << "a lost first chunk is still a read";
            continue;
        }
        EXPECT_EQ(walked, Walked::Part);
        // A read: exactly its chunk is missing.
        ASSERT_LT(seen.size(), count);
        // Finds the first index that is not in its place. With chunk 2 lost, 1023 is followed by
        // 1536, so missing is 1024, the chunk is 1024 / 512 = 2, and 2660 - 512 = 2148 records
        // were seen.
        std::uint64_t missing = 0;
        while (missing < seen.size() && seen[missing] == missing)
            ++missing;
        EXPECT_EQ(missing % 512, 0u);
        const std::uint64_t chunk = missing / 512;
        // The last chunk has only 100 records: if it is lost, missing is 2560 and min(512, 2660 -
        // 2560) takes off 100, not 512.
        EXPECT_EQ(seen.size(), count - std::min<std::uint64_t>(512, count - missing));
        for (std::uint64_t i = missing; i < seen.size(); ++i)
            ASSERT_EQ(seen[i], i + std::min<std::uint64_t>(512, count - missing));
        chunksLost.insert(chunk);
    }
    // Over all the runs each of the six chunks was lost, so no read went without its turn to fail.
    EXPECT_EQ(chunksLost, (std::set<std::uint64_t>{0, 1, 2, 3, 4, 5}));
}

// A walk in halves hands every record once, each half's in file order, from two threads for a file of several
// chunks; a failed read loses exactly its chunk, a partial last record and a handler's raise make it a part.
TEST_F(RecordStore, AWalkInHalvesHandsEveryRecordOnceAndEachHalfInFileOrder)
{
    // 700 records are two chunks and stay on one half; 2660 are six and are split. The limit lies
    // at four chunks, 2048 records.
    for (const std::uint64_t count : {std::uint64_t(700), std::uint64_t(5 * 512 + 100)}) {
        SCOPED_TRACE(std::to_string(count) + " records");
        std::vector<RequestRecord> records;
        for (std::uint64_t i = 0; i < count; ++i)
            records.push_back(makeRecord("N" + std::to_string(i), "S", "2000-01-01", "SP", std::to_string(i)));
        fill(records);
        const bool halved = count > 4 * 512;
        // What one half was handed. Wrong records are counted here and checked in merged, after
        // the walk has ended, instead of in the handler that may run on two threads.
        struct Seen
        {
            std::vector<std::uint64_t> indexes;
            int wrongRecords = 0;
        };
        // Each half writes only its own list: the two run at once.
        const auto walk = [&](FaultPlan* faults, std::optional<std::uint64_t> raiseAt, std::array<Seen, 2>& seen) {
            // at() raises an exception if the half is neither 0 nor 1. The index is kept before
            // the handler raises, so the record at raiseAt counts as handed over. An empty raiseAt
            // equals no index.
            return readAllInHalves(ctx(faults), [&](int half, std::uint64_t index, const RequestRecord& record) {
                Seen& mine = seen.at(static_cast<std::size_t>(half));
                if (fieldText(record.firstName) != "N" + std::to_string(index))
                    ++mine.wrongRecords;
                mine.indexes.push_back(index);
                if (raiseAt == index)
                    throw std::runtime_error("handler failed");
            });
        };
        // Checks each half by itself for order and right contents, then joins and sorts the two,
        // so that gaps and repeats show in one list whichever way the threads took turns.
        const auto merged = [](const std::array<Seen, 2>& seen) {
            std::vector<std::uint64_t> all;
            for (const Seen& half : seen) {
                EXPECT_EQ(half.wrongRecords, 0);
                EXPECT_TRUE(std::is_sorted(half.indexes.begin(), half.indexes.end()));
                all.insert(all.end(), half.indexes.begin(), half.indexes.end());
            }
            std::sort(all.begin(), all.end());
            EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a record handed twice";
            return all;
        };

        std::array<Seen, 2> whole;
        EXPECT_EQ(walk(nullptr, std::nullopt, whole), Walked::Whole);
        EXPECT_EQ(merged(whole).size(), count);
        EXPECT_EQ(whole[1].indexes.empty(), !halved);
        if (halved) {
            // Six chunks are split three and three, so the second half begins at record 1536.
            EXPECT_EQ(whole[1].indexes.front(), 3u * 512);
        }
        EXPECT_TRUE(notices.notes.empty());

        // Every step of the walk failing in turn: a failed read loses its chunk and nothing else. Which chunk is the
        // walk's nth read depends on how the two halves take turns, so the reads that failed are counted.
        int steps = 0;
        {
            FaultPlan counting;
            std::array<Seen, 2> seen;
            walk(&counting, std::nullopt, seen);
            steps = counting.steps;
        }
        std::uint64_t readsFailed = 0;
        // Stops short of the last step, which in the large walk above is the close and loses no
        // record.
        for (int n = 1; n < steps; ++n) {
            SCOPED_TRACE("failing step " + std::to_string(n));
            notices.notes.clear();
            FaultPlan faults{n};
            std::array<Seen, 2> seen;
            const Walked walked = walk(&faults, std::nullopt, seen);
            const std::vector<std::uint64_t> all = merged(seen);
            EXPECT_EQ(notices.notes, std::vector<Note>{Problem::ReadWrite});
            // Nothing was handed over, so there is no lost chunk to look for. It is enough that
            // the walk does not claim to be whole.
            if (all.empty()) {
                EXPECT_NE(walked, Walked::Whole);
                continue;
            }
            EXPECT_EQ(walked, Walked::Part);
            std::uint64_t missing = 0;
            while (missing < all.size() && all[missing] == missing)
                ++missing;
            ASSERT_EQ(missing % 512, 0u);
            // For 700 records with the second chunk lost, missing is 512 and lost is min(512, 188)
            // = 188, so 512 records remain. In a split walk the other half must go on after the
            // failure for this to hold.
            const std::uint64_t lost = std::min<std::uint64_t>(512, count - missing);
            ASSERT_EQ(all.size(), count - lost);
            for (std::uint64_t i = missing; i < all.size(); ++i)
                ASSERT_EQ(all[i], i + lost);
            ++readsFailed;
        }
        // Rounds up to whole chunks: (700 + 511) / 512 is 2 and (2660 + 511) / 512 is 6. A read
        // that was never made to fail would leave the count too low.
        EXPECT_EQ(readsFailed, (count + 511) / 512) << "every chunk's read failed once";

        // A handler that raises in either half: the walk ends as a part, and the raise goes no further.
        for (const std::uint64_t at : {std::uint64_t(10), count - 10}) {
            notices.notes.clear();
            std::array<Seen, 2> seen;
            EXPECT_EQ(walk(nullptr, at, seen), Walked::Part);
            // Record count - 10 was handed over before the raise, but the nine after it were not,
            // so even a raise near the end leaves the list short.
            EXPECT_LT(merged(seen).size(), count);
        }

        // A partial last record: every whole one is handed over, and the walk says it did not read all.
        notices.notes.clear();
        // 100 bytes are less than a record, so they add a part and no record to either half.
        writeBytes(path, readBytes(path) + std::string(100, 'x'));
        std::array<Seen, 2> partial;
        EXPECT_EQ(walk(nullptr, std::nullopt, partial), Walked::Part);
        EXPECT_EQ(merged(partial).size(), count);
        notices.notes.clear();
    }
}
