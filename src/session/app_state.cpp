/*
 * Answers the questions the program has at its start: where its executable lies, what time it is,
 * and which databases a folder holds. listDatabases returns sorted names, and defaultDatabase
 * gives an index into that same list, relying on its order when no name looks like a year.
 */
#include "session/app_state.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <filesystem>
#include <system_error>

QDateTime AppState::now() const
{
    return clock ? clock->now() : QDateTime::currentDateTime();
}

std::string lastPathPart(const std::string& text, char separator)
{
    const auto at = text.find_last_of(separator);
    return at == std::string::npos ? text : text.substr(at + 1);
}

// Paths are not cut to 255 characters: a cut path would only make every file operation fail, or reach
// another file.
std::string programDirOf(const std::string& executablePath)
{
    // "/opt/app/prog" has the last part "prog", so the first 13 - 4 = 9 characters remain:
    // "/opt/app/". A path without a slash gives an empty folder.
    const std::string name = lastPathPart(executablePath, '/');
    return executablePath.substr(0, executablePath.size() - name.size());
}

std::string runningExecutablePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && !path.empty())
        return path.string();
    // Qt's text of the path cannot hold every byte, but it is what is left without /proc.
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

std::string currentYearText(const AppState& state)
{
    return state.now().date().toString(QStringLiteral("yyyy")).toStdString();
}

std::vector<std::string> listDatabases(const std::string& dataDir)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(dataDir, error);
    // The error code replaces exceptions: a folder that cannot be opened gives an empty list, and
    // a failure midway ends the loop with the names found so far.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        // For a shorter name, size() - 4 would wrap around and substr would throw.
        if (name.size() < 4)
            continue;
        std::string extension = name.substr(name.size() - 4);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".dbx")
            names.push_back(name);
    }
    // A directory is read in no particular order.
    std::sort(names.begin(), names.end());
    return names;
}

int defaultDatabase(const std::vector<std::string>& names)
{
    const auto isYear = [](const std::string& name) {
        return name.size() == 8 &&
               std::all_of(name.begin(), name.begin() + 4, [](unsigned char c) { return c >= '0' && c <= '9'; });
    };
    // No names give -1.
    int chosen = static_cast<int>(names.size()) - 1;
    std::string newest;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Four digits compare as text just as they do as numbers. Of "2025.dbx", "2026.dbx" and
        // "test.dbx" index 1 is chosen, though "test.dbx" is last; for two names of the same year
        // the later one wins.
        if (isYear(names[i]) && names[i].substr(0, 4) >= newest) {
            newest = names[i].substr(0, 4);
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}
