/*
 * Gives a test its own folder under the system's temporary directory, and small helpers that work
 * on files by path. The folder lives as long as its TempDir object. The free functions keep no
 * state and take paths outside such a folder too.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "korvel-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so after the call pattern holds the real
    // folder name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern + "/";
}

TempDir::~TempDir()
{
    // Errors are collected here because an exception leaving a destructor would end the whole test
    // run.
    std::error_code error;
    // Tests make folders read-only; give the rights back so everything can be removed.
    for (auto it = fs::recursive_directory_iterator(m_path, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        ::chmod(it->path().c_str(), it->is_directory() ? 0755 : 0644);
    ::chmod(m_path.c_str(), 0755);
    fs::remove_all(m_path, error);
}

std::string readBytes(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path)
{
    return fs::exists(path);
}

void touchFile(const std::string& path)
{
    // An hour ahead: another time than any save of the test can have left, whatever the clock's tick.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::hours(1));
}

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets a test compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace testing_support
