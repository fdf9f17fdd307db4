// The journal's bytes are a file format: a journal that an earlier copy of the program left after a crash must be
// read by this one. Here the journal is laid out byte by byte, its sum computed as the format defines it (FNV-1a of
// 64 bits over every byte before it), not by the program's own code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "storage/journal.h"
#include "storage/record_store.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"

using namespace baza;
using namespace testing_support;

namespace {

std::uint64_t fnv1a64(std::string_view bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return hash;
}

template <typename T> void appendRaw(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// "KORVJRN3", the database's header and length, the count of entries, each entry's record index and its record
// before and after, then the sum.
std::string journalBytes(const std::string& database, std::uint64_t index, const RequestRecord& before,
                         const RequestRecord& after)
{
    std::string bytes = "KORVJRN3";
    bytes += database.substr(0, headerSize);
    appendRaw(bytes, static_cast<std::uint64_t>(database.size()));
    appendRaw(bytes, std::uint32_t{1});
    appendRaw(bytes, index);
    bytes += recordBytes(before);
    bytes += recordBytes(after);
    return bytes;
}

} // namespace

TEST(JournalFormat, AJournalLaidOutByTheFormatIsPlayedBackAndOneWithAnotherSumIsNot)
{
    struct Case
    {
        const char* what;
        // The sum written at the end, from the sum of the format.
        std::uint64_t (*sum)(std::uint64_t formatSum);
        bool playedBack;
    };
    const Case cases[] = {
        {"the format's sum", [](std::uint64_t sum) { return sum; }, true},
        {"one bit of the sum changed", [](std::uint64_t sum) { return sum ^ 0x100; }, false},
        {"the sum's bytes in the other order", [](std::uint64_t sum) { return __builtin_bswap64(sum); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("2026.dbx");
        const RequestRecord before = makeRecord("ADAM", "NOWAK", "2015-01-01", "SP 1", "1");
        RecordValues values = recordValues(before);
        values.remarks = "PO ZMIANIE";
        const RequestRecord after = buildRecord(values, "1");
        writeDatabase(path, "pw", {makeRecord("EWA", "KOWAL", "2015-02-02", "SP 2", "2"), before});
        std::string journal = journalBytes(readBytes(path), 1, before, after);
        appendRaw(journal, c.sum(fnv1a64(journal)));
        writeBytes(journalPath(path), journal);

        RecordingNotices notices;
        int read = 0;
        readAll(StoreContext{path, notices}, [&](const RequestRecord&) { ++read; });
        EXPECT_EQ(read, 2);
        EXPECT_FALSE(fileExists(journalPath(path)));
        EXPECT_TRUE(notices.notes.empty());
        const std::string stored = readBytes(path).substr(recordOffset(1), recordSize);
        EXPECT_TRUE(stored == recordBytes(c.playedBack ? after : before));
    }
}
