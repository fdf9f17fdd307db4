/*
 * Checks how the list of school names is saved, parsed, loaded and changed, using real files in a
 * temporary folder. Names go to disk through saveSchools and come back through loadSchools, while
 * parseSchoolList is fed raw bytes, so the line format is tested apart from file handling.
 * Failures come from a missing file, a FaultPlan that fails one numbered step of a save, a folder
 * without write permission and an oversized file. Those tests check how the failure is reported,
 * by exception or result and by the notes in RecordingNotices, and that a failed save over an
 * existing list keeps its old bytes.
 */
#include <gtest/gtest.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/school_list.h"
#include "storage/short_text.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"

using namespace baza;
using namespace testing_support;

namespace {

// The bytes one saved name takes in the file. The CR LF is added after scrambling and so stands in
// the file as it is.
std::string line(const std::string& name)
{
    return scrambleText(name) + "\r\n";
}

} // namespace

TEST(SchoolList, SaveWritesScrambledCrLfLinesAndLoadReadsThemBack)
{
    TempDir dir;
    RecordingNotices notices;
    const std::string path = dir.file("szkoly.dbp");
    // The d is written as \x64 because a plain d after \xF3 would be read as a further hex digit
    // of that escape.
    const std::vector<std::string> names{"SP 1", "Gimnazjum \xA3\xF3\x64\xBC"}; // Łódź in Windows-1250
    ASSERT_TRUE(saveSchools(path, names, notices));
    EXPECT_EQ(readBytes(path), line(names[0]) + line(names[1]));
    const SchoolLoad load = loadSchools(path, notices);
    EXPECT_TRUE(load.ok);
    EXPECT_EQ(load.names, names);
    EXPECT_TRUE(notices.notes.empty());
    // Only the list and its lock file, which stays: the lock on it, not the file, is what counts.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"szkoly.dbp", "szkoly.dbp.lck"}));

    // An empty list is a file of zero bytes, not a single line end, which would read back as one
    // empty name.
    ASSERT_TRUE(saveSchools(path, {}, notices));
    EXPECT_EQ(readBytes(path), "");
    EXPECT_TRUE(loadSchools(path, notices).names.empty());
}

TEST(SchoolList, ReadingRules)
{
    const std::string a = scrambleText("AAA"), b = scrambleText("BBB");
    // CR ends a line and takes one directly following LF with it; any other LF stays in the name.
    // Character 26 ends the whole list, but text before it on its line still counts as a name.
    const struct
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
    } cases[] = {
        {"empty file", "", {}},
        {"last line without line end", a + "\r\n" + b, {"AAA", "BBB"}},
        {"empty line between names", a + "\r\n\r\n" + b + "\r\n", {"AAA", "", "BBB"}},
        {"lone LF is part of the name", a + "\n" + b + "\r\n", {scrambleText(a + "\n" + b)}},
        {"character 26 after a line end", a + "\r\n\x1A" + b + "\r\n", {"AAA"}},
        {"character 26 inside a line", a + "\r\n" + b + "\x1A" + a + "\r\n", {"AAA", "BBB"}},
        {"CR without LF", a + "\r" + b, {"AAA", "BBB"}},
        {"CR LF LF", a + "\r\n\n" + b, {"AAA", scrambleText("\n" + b)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSchoolList(c.bytes), c.names) << c.what;
}

TEST(SchoolList, LoadOfAMissingFileNotesThenRaises)
{
    TempDir dir;
    RecordingNotices notices;
    const std::string path = dir.file("szkoly.dbp");
    try {
        loadSchools(path, notices);
        FAIL() << "a missing list must raise";
    } catch (const IoError& error) {
        EXPECT_EQ(error.note().problem, Problem::FileFailed);
        EXPECT_EQ(error.note().path, path);
        EXPECT_EQ(error.note().cause.closedFile, path);
        EXPECT_EQ(error.note().cause.error, ENOENT);
    }
    // The expected note is built from the problem alone; the path and the error number travel in
    // the exception.
    EXPECT_EQ(notices.notes, std::vector<Note>{Problem::ReadWrite});
}

TEST(SchoolList, AFailedSaveKeepsTheOldFileWholeAndLeavesNoStrayFile)
{
    TempDir dir;
    const std::string path = dir.file("szkoly.dbp");
    RecordingNotices setup;
    ASSERT_TRUE(saveSchools(path, {"STARA 1", "STARA 2"}, setup));
    const std::string old = readBytes(path);

    // A plan that fails nothing only counts the steps. Saving the same names again leaves the file
    // equal to the bytes kept in old.
    FaultPlan count;
    ASSERT_TRUE(saveSchools(path, {"STARA 1", "STARA 2"}, setup, &count));
    // The step numbers used in the loop below depend on this order, so a save that gains or loses
    // a step must stop here.
    ASSERT_EQ(count.steps, 7); // lock file open, lock, open, write, sync, close, rename

    for (int n = 1; n <= count.steps; ++n) {
        SCOPED_TRACE("failing step " + std::to_string(n));
        RecordingNotices notices;
        FaultPlan faults{n};
        bool raised = false;
        bool result = true;
        try {
            result = saveSchools(path, {"NOWA"}, notices, &faults);
        } catch (const IoError&) {
            raised = true;
        }
        EXPECT_EQ(readBytes(path), old);
        EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"szkoly.dbp", "szkoly.dbp.lck"}));
        const bool closeStep = n == 6;
        // Failing to open either file or to close the new one raises; failing to lock, write, sync
        // or rename returns false.
        EXPECT_EQ(raised, n == 1 || n == 3 || closeStep);
        if (!raised) {
            EXPECT_FALSE(result);
        }
        // A failed close is told by the exception alone. Of the other failures, only the lock's
        // note carries no error number.
        if (closeStep)
            EXPECT_TRUE(notices.notes.empty());
        else
            EXPECT_EQ(notices.notes,
                      std::vector<Note>{n == 2 ? Note(Problem::ReadWrite) : Note(Problem::ReadWrite, Cause::of(EIO))});
    }
}

TEST(SchoolList, ReadOnlyFolderOrMissingFolder)
{
    TempDir dir;
    RecordingNotices notices;
    EXPECT_THROW(saveSchools(dir.file("none/szkoly.dbp"), {"A"}, notices), IoError);
    EXPECT_EQ(notices.notes, std::vector<Note>{Note(Problem::ReadWrite, Cause::of(ENOENT))});

    const std::string folder = dir.file("ro");
    ::mkdir(folder.c_str(), 0755);
    RecordingNotices first;
    ASSERT_TRUE(saveSchools(folder + "/szkoly.dbp", {"A"}, first));
    ::chmod(folder.c_str(), 0555);
    // Root passes the permission check whatever the mode bits say, so the refused save could not
    // be seen.
    if (::access(folder.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running as a user who may write anywhere";
    RecordingNotices notices2;
    EXPECT_THROW(saveSchools(folder + "/szkoly.dbp", {"B"}, notices2), IoError);
    EXPECT_EQ(readBytes(folder + "/szkoly.dbp"), line("A"));
}

// A file far larger than any list (a 2 GB file in its place) is refused with its size named, never read into memory.
TEST(SchoolList, AFileFarLargerThanAnyListIsRefusedWithoutReadingIt)
{
    TempDir dir;
    const std::string path = dir.file("szkoly.dbp");
    writeBytes(path, "");
    // Growing the file by truncate sets its size without writing the data. The shift needs a
    // 64-bit type: 2 << 30 is 2147483648, one more than a 32-bit int can hold.
    ASSERT_EQ(::truncate(path.c_str(), std::int64_t(2) << 30), 0);
    RecordingNotices notices;
    const SchoolLoad load = loadSchools(path, notices);
    EXPECT_FALSE(load.ok);
    EXPECT_TRUE(load.names.empty());
    EXPECT_EQ(notices.notes, std::vector<Note>{Note(Problem::SchoolListTooLarge, {}, path, std::uint64_t(2) << 30)});
    // A change of the list does not take it for a list it could read either.
    EXPECT_EQ(changeSchools(
                  path, [](std::vector<std::string>&) { return true; }, notices)
                  .outcome,
              SchoolChangeOutcome::Failed);
}
