/*
 * Pins the byte layout of the database file and how creating one and reading its header fail. The
 * tests that touch the disk make files with createDatabaseFile or writeBytes in a temporary
 * folder, then look at them through readBytes or readHeader. Creation reports failure by returning
 * false, readHeader by raising IoError. A FaultPlan fails the file step with the given number, so
 * a loop over the numbers reaches each failure in turn.
 */
#include <gtest/gtest.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/database_file.h"
#include "support/db_fixture.h"
#include "support/temp_dir.h"

using namespace baza;
using namespace testing_support;

// Four texts make up the header, each a length byte and its full capacity: 1 + 5 for the magic, 1
// + 3 for the version, 1 + 10 for the password and 1 + 5 for the last number.
TEST(DatabaseFile, NewFileIsExactlyTheExpected27Bytes)
{
    TempDir dir;
    DatabaseHeader header;
    // A number left in the caller's header must not reach the new file: creation sets it to 0 on
    // disk and in this object.
    storePlain(header.lastNumber, "999");
    ASSERT_TRUE(createDatabaseFile(dir.file("2007.dbx"), "tajne", header));
    std::string expected;
    expected += '\x05';
    expected += "korve";
    expected += '\x03';
    expected += "100";
    expected += '\x05';
    expected += scrambleText("tajne");
    expected += std::string(5, '\0');
    expected += '\x01';
    expected += "0";
    expected += std::string(4, '\0');
    EXPECT_EQ(readBytes(dir.file("2007.dbx")), expected);
    EXPECT_EQ(plainText(header.lastNumber), "0");
}

TEST(DatabaseFile, RecordFieldsLieAtTheirOffsets)
{
    const RequestRecord record = makeRecord("ANNA", "NOWAK", "2000-05-06", "SP 1", "12345");
    const std::string bytes = recordBytes(record);
    ASSERT_EQ(bytes.size(), 952u);
    // Each offset is the one before plus a length byte and the capacity, so 0 + 1 + 20 gives 21.
    // For an empty text the length byte alone is checked.
    const struct
    {
        std::size_t offset;
        std::string text;
    } fields[] = {{0, "ANNA"},   {21, "NOWAK"},  {42, "MATKA"},       {223, "2000-05-06"},
                  {234, "SP 1"}, {255, "3A"},    {258, "2007-02-01"}, {269, "Powód 12345"},
                  {370, ""},     {471, "12345"}, {478, "Poradnia"},   {489, ""},
                  {670, ""},     {851, ""}};
    for (const auto& f : fields) {
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[f.offset]), f.text.size()) << f.offset;
        EXPECT_EQ(bytes.substr(f.offset + 1, f.text.size()), scrambleText(f.text)) << f.offset;
    }
    // Indexes count from 0: 27 header bytes and two records of 952 give 1931.
    EXPECT_EQ(recordOffset(2), 1931u);
}

TEST(DatabaseFile, RefusesToOverwriteAndLeavesNothingOnFailure)
{
    TempDir dir;
    DatabaseHeader header;
    writeBytes(dir.file("2007.dbx"), "keep");
    EXPECT_FALSE(createDatabaseFile(dir.file("2007.dbx"), "x", header));
    EXPECT_EQ(readBytes(dir.file("2007.dbx")), "keep");

    EXPECT_FALSE(createDatabaseFile(dir.file("missing/2007.dbx"), "x", header));

    // A file left behind by one attempt would get the next refused for existing, hiding its own
    // fault, so absence is checked after each step.
    for (int step = 1; step <= 4; ++step) {
        FaultPlan faults{step};
        EXPECT_FALSE(createDatabaseFile(dir.file("2008.dbx"), "x", header, &faults)) << step;
        EXPECT_FALSE(fileExists(dir.file("2008.dbx"))) << step;
    }
    // A default plan fails nothing but still counts, which shows that the loop above reached the
    // last step.
    FaultPlan none;
    EXPECT_TRUE(createDatabaseFile(dir.file("2008.dbx"), "x", header, &none));
    EXPECT_EQ(none.steps, 4); // open, write, sync, close
}

TEST(DatabaseFile, HeaderChecks)
{
    TempDir dir;
    DatabaseHeader created;
    ASSERT_TRUE(createDatabaseFile(dir.file("a.dbx"), "Haslo12345", created));
    DatabaseHeader header;
    readHeader(dir.file("a.dbx"), header);
    EXPECT_TRUE(headerIsValid(header));
    EXPECT_TRUE(passwordMatches(header, "Haslo12345"));
    EXPECT_FALSE(passwordMatches(header, "haslo12345"));
    // Eleven characters, one over the field's capacity: cutting the text to ten before comparing
    // would make it match.
    EXPECT_FALSE(passwordMatches(header, "Haslo123456"));
    EXPECT_FALSE(passwordMatches(header, ""));

    DatabaseHeader empty;
    ASSERT_TRUE(createDatabaseFile(dir.file("b.dbx"), "", empty));
    EXPECT_TRUE(passwordMatches(empty, ""));
    EXPECT_FALSE(passwordMatches(empty, "a"));

    // Bytes 0 and 6 are length bytes, so '1' at offset 8 turns version 100 into 110. Reading a
    // length of 200, far past the magic's 5, must still return and leave the refusal to
    // headerIsValid.
    const struct
    {
        std::size_t offset;
        char value;
        const char* what;
    } damage[] = {{8, '1', "version 110"},
                  {9, '1', "version 101"},
                  {1, 'K', "magic case"},
                  {5, 'a', "magic letter"},
                  {0, 6, "magic length"},
                  {6, 2, "version length"},
                  {0, char(200), "magic length beyond capacity"}};
    const std::string good = readBytes(dir.file("a.dbx"));
    for (const auto& d : damage) {
        std::string bytes = good;
        bytes[d.offset] = d.value;
        writeBytes(dir.file("c.dbx"), bytes);
        DatabaseHeader read;
        readHeader(dir.file("c.dbx"), read);
        EXPECT_FALSE(headerIsValid(read)) << d.what;
    }
}

TEST(DatabaseFile, ReadHeaderFailuresRaiseIoError)
{
    TempDir dir;
    DatabaseHeader header;
    // Marks the caller's header, so the check after both failures shows that a failed read leaves
    // it untouched.
    storePlain(header.magic, "keep!");
    try {
        readHeader(dir.file("none.dbx"), header);
        FAIL() << "a missing file must raise";
    } catch (const IoError& error) {
        EXPECT_EQ(error.note().problem, Problem::FileFailed);
        EXPECT_EQ(error.note().cause.error, ENOENT);
        EXPECT_EQ(error.note().cause.closedFile, dir.file("none.dbx"));
    }
    writeBytes(dir.file("short.dbx"), std::string(26, 'k'));
    try {
        readHeader(dir.file("short.dbx"), header);
        FAIL() << "a short file must raise";
    } catch (const IoError& error) {
        EXPECT_EQ(error.note().problem, Problem::HeaderUnreadable);
        EXPECT_EQ(error.note().path, dir.file("short.dbx"));
        EXPECT_EQ(error.note().cause.kind, Cause::Kind::PastEnd);
    }
    EXPECT_EQ(plainText(header.magic), "keep!");

    ASSERT_TRUE(createDatabaseFile(dir.file("ro.dbx"), "", header));
    ::chmod(dir.file("ro.dbx").c_str(), 0444);
    // A read-only database is read: it can be logged in to and searched.
    EXPECT_NO_THROW(readHeader(dir.file("ro.dbx"), header));

    // A failing close raises too, although the header has been read by then.
    for (int step = 1; step <= 4; ++step) { // open, lock, read, close
        FaultPlan faults{step};
        EXPECT_THROW(readHeader(dir.file("ro.dbx"), header, &faults), IoError) << step;
    }
}
