// Replays the committed fuzz corpus and every regression input through the checks of the fuzz targets, so a
// fault that fuzzing once found stays found without running the fuzzers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fuzz_checks.h"
#include "storage/short_text.h"
#include "support/db_fixture.h"
#include "support/temp_dir.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Lists the regular files directly inside folder, without going into subfolders. A folder that
// does not exist gives an empty list and no error. Sorting matters because directory iteration has
// no fixed order, and the inputs should run in the same order each time.
std::vector<fs::path> inputsIn(const fs::path& folder)
{
    std::vector<fs::path> inputs;
    if (!fs::is_directory(folder))
        return inputs;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// The parameter is a target's name, which also names its folders under corpus and regressions.
class FuzzCorpus : public ::testing::TestWithParam<std::string>
{
};

} // namespace

// Seeds are required, so a wrong path cannot pass by checking nothing, while a target without
// regressions is fine. A check returns an empty text when the input passes and a description of
// the fault otherwise.
TEST_P(FuzzCorpus, EverySeedAndRegressionPassesTheTargetsChecks)
{
    const fuzzing::Target& target = fuzzing::target(GetParam());
    const fs::path fuzzDir = KORVEL_FUZZ_DIR;
    std::vector<fs::path> inputs = inputsIn(fuzzDir / "corpus" / target.name);
    ASSERT_FALSE(inputs.empty()) << "no seeds in " << (fuzzDir / "corpus" / target.name);
    const std::vector<fs::path> regressions = inputsIn(fuzzDir / "regressions" / target.name);
    inputs.insert(inputs.end(), regressions.begin(), regressions.end());

    TempDir dir;
    for (const fs::path& input : inputs)
        EXPECT_EQ(target.check(dir.file(target.fileName), readBytes(input.string())), "") << input;
}

// A target missing from this list is not replayed. The name becomes part of the test's name, so it
// must keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::Values("header", "records", "writes", "schools"),
                         [](const auto& info) { return info.param; });

// compareHanded gets the expected record indexes and the records handed over, and compares them in
// order with the file's bytes. A subset such as index 1 alone is fine if the record matches.
TEST(FuzzChecks, ComparingHandedRecordsCatchesWrongMissingAndMisplacedRecords)
{
    const baza::RequestRecord anna = makeRecord("ANNA", "NOWAK", "2000-05-06", "SP 1", "1");
    const baza::RequestRecord jan = makeRecord("JAN", "KOWALSKI", "1999-12-31", "SP 2", "2");
    std::string file(baza::headerSize, '\0');
    // Two whole records and the first 100 bytes of a third, so index 2 exists only in part and
    // must be refused.
    file += recordBytes(anna) + recordBytes(jan) + recordBytes(anna).substr(0, 100);

    EXPECT_EQ(fuzzing::compareHanded("walk", file, {0, 1}, {anna, jan}), "");
    EXPECT_EQ(fuzzing::compareHanded("walk", file, {1}, {jan}), "");
    EXPECT_NE(fuzzing::compareHanded("walk", file, {0, 1}, {anna}), "");
    EXPECT_NE(fuzzing::compareHanded("walk", file, {0, 1}, {jan, anna}), "");
    EXPECT_NE(fuzzing::compareHanded("walk", file, {0, 1, 2}, {anna, jan, anna}), "") << "the partial record";

    baza::RequestRecord changed = jan;
    changed.remarks.chars[99] = 'x'; // a byte after the text, which no field comparison looks at
    EXPECT_NE(fuzzing::compareHanded("walk", file, {0, 1}, {anna, changed}), "");
}

TEST(FuzzChecks, ReferenceSchoolListReading)
{
    // scrambleText undoes itself, so the expected names below also use it to turn raw file bytes
    // into plain text.
    const std::string a = baza::scrambleText("AAA"), b = baza::scrambleText("BBB");
    // CR ends a line and takes one following LF with it, so in CR LF LF the second LF starts the
    // next name. An LF without a CR is part of the name. Character 26 ends the reading, but the
    // text before it on its line still counts.
    const struct
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
    } cases[] = {
        {"empty file", "", {}},
        {"only a character 26", "\x1A" + a, {}},
        {"CR LF lines", a + "\r\n" + b + "\r\n", {"AAA", "BBB"}},
        {"last line without line end", a + "\r\n" + b, {"AAA", "BBB"}},
        {"empty line", a + "\r\n\r\n" + b, {"AAA", "", "BBB"}},
        {"lone LF", a + "\n" + b, {baza::scrambleText(a + "\n" + b)}},
        {"CR alone", a + "\r" + b + "\r", {"AAA", "BBB"}},
        {"CR LF LF", a + "\r\n\n" + b, {"AAA", baza::scrambleText("\n" + b)}},
        {"character 26 inside a line", a + "\r\n" + b + "\x1A" + a + "\r\n", {"AAA", "BBB"}},
        {"character 26 after a line end", a + "\r\n\x1A" + b, {"AAA"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fuzzing::referenceSchoolNames(c.bytes), c.names) << c.what;
}
