#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "support/temp_dir.h"

using namespace testing_support;

namespace {

// What the copied program prints, run from its copy.
std::string runAndRead(const std::string& program)
{
    std::string quoted = "'" + program + "'";
    FILE* pipe = ::popen(quoted.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buffer[256];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

} // namespace

// A program folder named in bytes that are not UTF-8 (as an old archive or a Windows share may leave them) still
// leads to its own data folder, not to the current directory's.
TEST(ProgramFolder, ANameThatIsNotUtf8StillFindsItsOwnDataFolder)
{
    TempDir dir;
    const std::string folders[] = {dir.path() + "Korvel \xB3\xF3\xBF"
                                                "ko/",
                                   dir.path() + "zwyk\xC5\x82y/", dir.path() + "\xFF\xFE/"};
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((folder + "data").c_str(), 0755), 0);
        const std::string program = folder + "print_data_dir";
        std::filesystem::copy_file(KORVEL_PRINT_DATA_DIR, program);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        EXPECT_EQ(runAndRead(program), folder + "data/");
    }
}
