// For every operation and every N, fails its Nth file step and checks the note, the error raised,
// and that the file holds either its old bytes or the whole change.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <set>

#include "storage/database_file.h"
#include "storage/journal.h"
#include "storage/record_store.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"

using namespace baza;
using namespace testing_support;

namespace {

struct Outcome
{
    bool raised = false;
    // What the operation said: true when it read or did everything.
    bool whole = false;
    std::vector<Note> notes;
    std::string file;
};

struct Operation
{
    const char* name;
    Problem problem;
    // The walks that hand records over raise nothing: they say how far they got instead.
    bool handing;
    // Runs the operation on path; true when it says it read or did everything.
    std::function<bool(const StoreContext&)> run;
    // The file bytes that a whole change leaves.
    std::function<std::string(const std::string& before)> changed;
};

// More than one chunk of records, so a failed read in the middle of a walk is covered too.
std::vector<RequestRecord> sampleRecords()
{
    std::vector<RequestRecord> records;
    for (int i = 0; i < 1100; ++i)
        records.push_back(makeRecord("N" + std::to_string(i), "S", "2000-01-01", "SP", std::to_string(i)));
    records[700] = makeRecord("ANNA", "NOWAK", "2000-05-06", "SP 1", "700");
    return records;
}

Outcome runWithFault(const Operation& op, const std::string& path, int failAt, int* stepsUsed = nullptr)
{
    RecordingNotices notices;
    FaultPlan faults{failAt};
    Outcome outcome;
    try {
        outcome.whole = op.run(StoreContext{path, notices, &faults});
    } catch (const IoError&) {
        outcome.raised = true;
    }
    if (stepsUsed)
        *stepsUsed = faults.steps;
    outcome.notes = notices.notes;
    outcome.file = readBytes(path);
    return outcome;
}

const RecordKey annaKey{"ANNA", "NOWAK", "2000-05-06", "SP 1"};

std::vector<Operation> operations()
{
    const RequestRecord anna = sampleRecords()[700];
    RecordValues values = recordValues(makeRecord("ANIA", "NOWAK", "2000-05-06", "SP 2", "1"));
    auto noHandler = [](std::uint64_t, const RequestRecord&) {};
    return {
        {"findDuplicate", Problem::Write, false,
         [](const StoreContext& c) { return findDuplicate(c, "ANNA", "NOWAK", "2000-05-06", "SP 1", "5").complete; },
         [](const std::string& b) { return b; }},
        {"openRecord", Problem::Write, false,
         [](const StoreContext& c) { return openRecord(c, annaKey, std::nullopt).status == OpenStatus::Found; },
         [](const std::string& b) { return b; }},
        {"readAll", Problem::ReadWrite, true,
         [](const StoreContext& c) { return readAll(c, [](const RequestRecord&) {}) == Walked::Whole; },
         [](const std::string& b) { return b; }},
        {"searchRecordsIndexed", Problem::ReadWrite, true,
         [=](const StoreContext& c) { return searchRecordsIndexed(c, SearchCriteria{}, noHandler) == Walked::Whole; },
         [](const std::string& b) { return b; }},
        {"changeRecord", Problem::ReadWrite, false,
         [=](const StoreContext& c) {
             return changeRecord(c, annaKey, anna, "700", values, [] {}) == ChangeOutcome::Changed;
         },
         [=](const std::string& b) {
             std::string after = b;
             after.replace(recordOffset(700), recordSize, recordBytes(buildRecord(values, "700")));
             return after;
         }},
    };
}

} // namespace

TEST(FaultInjection, EveryStepOfEveryOperation)
{
    TempDir dir;
    const std::string path = dir.file("2007.dbx");
    writeDatabase(path, "pw", sampleRecords());
    const std::string pristine = readBytes(path);

    for (const Operation& op : operations()) {
        writeBytes(path, pristine);
        int steps = 0;
        const Outcome clean = runWithFault(op, path, 0, &steps);
        ASSERT_FALSE(clean.raised) << op.name;
        ASSERT_TRUE(clean.whole) << op.name;
        ASSERT_TRUE(clean.notes.empty()) << op.name;
        ASSERT_EQ(clean.file, op.changed(pristine)) << op.name;
        const int first = 1;
        ASSERT_GE(steps, first + 3) << op.name;

        for (int n = first; n <= steps; ++n) {
            writeBytes(path, pristine);
            const Outcome out = runWithFault(op, path, n);
            const bool openFailed = n == first;
            const bool closeFailed = n == steps;
            SCOPED_TRACE(std::string(op.name) + " failing step " + std::to_string(n) + " of " + std::to_string(steps));
            if (closeFailed) {
                // A walk that hands records over says it did not end well; the others raise.
                EXPECT_EQ(out.raised, !op.handing);
                EXPECT_TRUE(out.notes.empty());
            } else {
                // One note; a failed write says its cause with it.
                ASSERT_EQ(out.notes.size(), 1u);
                EXPECT_EQ(out.notes[0].problem, op.problem) << ::testing::PrintToString(out.notes[0]);
                EXPECT_EQ(out.raised, openFailed && !op.handing);
            }
            if (op.handing) {
                EXPECT_FALSE(out.whole);
            }
            const std::set<std::string> allowed{pristine, op.changed(pristine)};
            EXPECT_TRUE(allowed.count(out.file)) << "file size " << out.file.size();
        }
    }
}

TEST(FaultInjection, AddAndChangeUnderOneLockAreWholeOrNothingAtEveryStep)
{
    TempDir dir;
    const std::string path = dir.file("2007.dbx");
    std::vector<RequestRecord> records = sampleRecords();
    writeDatabase(path, "pw", records);
    const std::string pristine = readBytes(path);
    const RequestRecord added = makeRecord("NOWY", "X", "2001-01-01", "SP", "99999");
    const RecordValues values = recordValues(makeRecord("ANIA", "NOWAK", "2000-05-06", "SP 2", "1"));

    std::string addedFile = pristine + recordBytes(added);
    addedFile.replace(21, 6,
                      std::string("\x05"
                                  "99999",
                                  6));
    std::string changedFile = pristine;
    changedFile.replace(recordOffset(700), recordSize, recordBytes(buildRecord(values, "700")));

    struct Case
    {
        const char* name;
        std::function<bool(const StoreContext&)> run; // true: the operation said it stored the change
        std::string whole;
        // The problems of a step that failed and stored nothing: a walk that could not read every record, a write.
        std::set<Problem> failures;
    };
    // What the add said beside its information box.
    std::optional<Note> addNotice;
    const std::vector<Case> cases{
        {"addRecord",
         [&](const StoreContext& c) {
             DatabaseHeader header;
             readHeader(c.path, header);
             const AddResult result = addRecord(c, header, added, "99999");
             addNotice = result.notice;
             return result.outcome == AddOutcome::Added;
         },
         addedFile,
         {Problem::Write, Problem::ReadWrite}},
        {"changeRecord",
         [&](const StoreContext& c) {
             return changeRecord(c, annaKey, records[700], "700", values, [] {}) == ChangeOutcome::Changed;
         },
         changedFile,
         {Problem::ReadWrite}},
    };
    for (const Case& op : cases) {
        writeBytes(path, pristine);
        RecordingNotices notices;
        FaultPlan counting;
        ASSERT_TRUE(op.run(StoreContext{path, notices, &counting}));
        ASSERT_TRUE(readBytes(path) == op.whole);
        const int first = 1;
        for (int n = first; n <= counting.steps; ++n) {
            SCOPED_TRACE(std::string(op.name) + " failing step " + std::to_string(n) + " of " +
                         std::to_string(counting.steps));
            writeBytes(path, pristine);
            RecordingNotices faultNotices;
            FaultPlan faults{n};
            addNotice.reset();
            bool stored = false;
            bool raised = false;
            try {
                stored = op.run(StoreContext{path, faultNotices, &faults});
            } catch (const IoError&) {
                raised = true;
            }
            const bool isAdd = std::string(op.name) == "addRecord";
            // An add whose record and header are synced is stored, also when the close fails after them.
            EXPECT_EQ(raised, n == first || (n == counting.steps && !isAdd));
            const std::string after = readBytes(path);
            if (isAdd && after.size() > pristine.size()) {
                // The record reached the disk: the clerk is told it is stored (and, when the header's write or
                // sync failed, that the last number is off); the header names the old number or the new one,
                // never a record that is not there.
                EXPECT_TRUE(stored);
                EXPECT_TRUE(after == pristine + op.whole.substr(pristine.size()) || after == op.whole);
                const bool closing = n == counting.steps;
                // A header that did not reach the disk, or the close after it, is told beside the information box.
                if (after != op.whole || closing) {
                    ASSERT_TRUE(addNotice.has_value());
                }
                if (addNotice && closing) {
                    EXPECT_EQ(addNotice->problem, Problem::CloseFailed);
                    EXPECT_EQ(addNotice->cause.closedFile, path);
                    EXPECT_EQ(addNotice->cause.error, EIO);
                } else if (addNotice) {
                    EXPECT_EQ(addNotice->problem, Problem::NumberNotSaved);
                    EXPECT_EQ(addNotice->cause, Cause::of(EIO));
                }
            } else if (stored) {
                EXPECT_TRUE(after == op.whole);
            } else if (!raised || n == first) {
                EXPECT_TRUE(after == pristine) << "size " << after.size();
            } else {
                EXPECT_TRUE(after == pristine || after == op.whole);
            }
            EXPECT_FALSE(fileExists(journalPath(path)));
            if (!raised) {
                ASSERT_EQ(faultNotices.notes.size(), stored ? 0u : 1u);
                if (!stored) {
                    const Note& note = faultNotices.notes[0];
                    EXPECT_TRUE(op.failures.count(note.problem)) << ::testing::PrintToString(note);
                    // A write that failed names its cause: the injected EIO, of the journal's close where that failed.
                    if (note.cause.known()) {
                        EXPECT_EQ(note.cause.kind, Cause::Kind::System);
                        EXPECT_EQ(note.cause.error, EIO);
                        EXPECT_TRUE(note.cause.closedFile.empty() || note.cause.closedFile == journalPath(path))
                            << note.cause.closedFile;
                    }
                }
            }
        }
    }
}
