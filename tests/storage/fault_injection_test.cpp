// For every operation and every N, fails its Nth file step and checks the warning, the error raised,
// and that the file holds either its old bytes or the whole change.
#include <gtest/gtest.h>

#include <functional>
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
    std::vector<std::string> warnings;
    std::string file;
};

struct Operation
{
    const char* name;
    const char* warning;
    // Runs the operation on path; returns the file bytes that a whole change leaves.
    std::function<void(const StoreContext&)> run;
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
        op.run(StoreContext{path, notices, &faults});
    } catch (const IoError&) {
        outcome.raised = true;
    }
    if (stepsUsed)
        *stepsUsed = faults.steps;
    outcome.warnings = notices.warnings();
    outcome.file = readBytes(path);
    return outcome;
}

const RecordKey annaKey{"ANNA", "NOWAK", "2000-05-06", "SP 1"};

std::vector<Operation> operations()
{
    const RequestRecord added = makeRecord("NOWY", "X", "2001-01-01", "SP", "99999");
    RecordValues values = recordValues(makeRecord("ANIA", "NOWAK", "2000-05-06", "SP 2", "1"));
    auto noHandler = [](const RequestRecord&) {};
    return {
        {"findDuplicate", "Blad zapisu ! ",
         [](const StoreContext& c) { findDuplicate(c, "ANNA", "NOWAK", "2000-05-06", "SP 1", "5"); },
         [](const std::string& b) { return b; }},
        {"readByKey", "Blad zapisu ! ", [](const StoreContext& c) { readByKey(c, annaKey); },
         [](const std::string& b) { return b; }},
        {"readAll", "Blad zapisu/odczytu ! ",
         [=](const StoreContext& c) {
             if (!readAll(c, noHandler))
                 throw IoError("not ok");
         },
         [](const std::string& b) { return b; }},
        {"searchRecords", "Blad zapisu/odczytu ! ",
         [=](const StoreContext& c) {
             if (!searchRecords(c, SearchCriteria{}, noHandler))
                 throw IoError("not ok");
         },
         [](const std::string& b) { return b; }},
        {"appendRecord", "Blad zapisu/odczytu ! ",
         [=](const StoreContext& c) {
             DatabaseHeader header;
             readHeader(c.path, header);
             appendRecord(c, header, added, "99999");
         },
         [=](const std::string& b) {
             std::string after = b + recordBytes(added);
             after.replace(21, 6,
                           std::string("\x05"
                                       "99999",
                                       6));
             return after;
         }},
        {"updateByKey", "Blad zapisu/odczytu ! ",
         [=](const StoreContext& c) { updateByKey(c, annaKey, "700", values, [] {}); },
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
        ASSERT_TRUE(clean.warnings.empty()) << op.name;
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
                EXPECT_TRUE(out.raised);
                EXPECT_TRUE(out.warnings.empty());
            } else {
                // A failed save says its cause on a line of its own; a record stored whose header failed says so.
                ASSERT_EQ(out.warnings.size(), 1u);
                const std::string& shown = out.warnings[0];
                EXPECT_TRUE(shown == op.warning || shown.rfind(std::string(op.warning) + "\n", 0) == 0 ||
                            (std::string(op.name) == "appendRecord" && shown.rfind(noticeNumberNotSaved, 0) == 0))
                    << shown;
                EXPECT_EQ(out.raised, openFailed);
            }
            std::set<std::string> allowed{pristine, op.changed(pristine)};
            if (std::string(op.name) == "appendRecord") // record stored, header write failed: old number kept
                allowed.insert(pristine + op.changed(pristine).substr(pristine.size()));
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
    };
    const std::vector<Case> cases{
        {"addRecord",
         [&](const StoreContext& c) {
             DatabaseHeader header;
             readHeader(c.path, header);
             return addRecord(c, header, added, "99999").outcome == AddOutcome::Added;
         },
         addedFile},
        {"changeRecord",
         [&](const StoreContext& c) {
             return changeRecord(c, annaKey, records[700], "700", values, [] {}) == ChangeOutcome::Changed;
         },
         changedFile},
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
            } else if (stored) {
                EXPECT_TRUE(after == op.whole);
            } else if (!raised || n == first) {
                EXPECT_TRUE(after == pristine) << "size " << after.size();
            } else {
                EXPECT_TRUE(after == pristine || after == op.whole);
            }
            EXPECT_FALSE(fileExists(journalPath(path)));
            if (!raised) {
                EXPECT_EQ(faultNotices.warnings().size(), stored ? 0u : 1u);
            }
        }
    }
}
