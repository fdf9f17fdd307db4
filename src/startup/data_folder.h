// Where the program keeps its data. An installed program cannot keep it beside itself (/usr/bin), so the user
// chooses the folder at the first start and the choice is remembered in the user's settings; the command line and
// a program folder that carries its own "data" come first.
#pragma once

#include <QString>
#include <optional>
#include <string>

enum class DataFolderSource {
    // --data FOLDER, for this start only: a shared drive set by the office in its launcher.
    CommandLine,
    // The folder "data" beside the executable: a copy of the program in a folder of its own (scripts/run.sh
    // installs it so), which has always kept its data there and keeps doing so without a question.
    ProgramFolder,
    // Chosen at an earlier first start.
    Settings,
    // Chosen just now, at the first start.
    FirstStart,
};

struct DataFolder
{
    // Absolute, with a trailing "/"; the file system's bytes.
    std::string path;
    DataFolderSource source = DataFolderSource::FirstStart;
};

// The user's remembered data folder, in a settings file of its own.
class DataFolderSettings
{
public:
    explicit DataFolderSettings(const QString& file);
    // The user's settings file of the program (~/.config/Korvel/korvel.conf).
    static QString userFile();

    const QString& file() const { return m_file; }
    std::optional<std::string> remembered() const;
    // False when the settings file could not be written.
    bool remember(const std::string& folder);
    // The office's time limit for a decision in days ("decisionDays=45" in the file); none when the file names no
    // whole number of days from 1 to 3650.
    std::optional<int> decisionDays() const;

private:
    QString m_file;
};

// A folder as the program uses it: absolute, with one trailing "/". "~" at the start is the home folder and a
// relative path is taken from current; nothing else is expanded or resolved. Empty text gives an empty path.
std::string folderPath(const std::string& text, const std::string& home, const std::string& current);

// The data folder known without asking: the command line's, then the program folder's own "data", then the
// remembered one; none at a first start.
std::optional<DataFolder> knownDataFolder(const std::optional<std::string>& commandLine, const std::string& programDir,
                                          const DataFolderSettings& settings, const std::string& home,
                                          const std::string& current);

// What the first start proposes: where the program's own folder in the home folder has always kept it, so that a
// user who ran it from ~/Korvel finds the same data.
std::string defaultDataFolder(const std::string& home);

// Makes the folder and its missing parents for their owner only; an empty text when it is there or was made, else
// the cause in words for the clerk.
std::string makeDataFolder(const std::string& path);

// The home folder and the current folder as the file system's bytes.
std::string homeFolder();
std::string currentFolder();
