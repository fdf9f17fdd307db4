// What the whole program shares from its start: where it runs, its data folder, its clock and the earliest dates
// the forms take. What a login opened is the register session's (session/register_session.h).
#pragma once

#include <QDate>
#include <string>
#include <vector>

#include "platform/clock.h"

struct AppState
{
    // Full path of the running executable, given by the entry; programDir is computed from it.
    std::string executablePath;
    // The executable's folder with a trailing "/".
    std::string programDir;
    // The data folder that the entry settled on at start (the command line's, the one beside the executable, or the
    // user's choice), with a trailing "/"; while empty, the folder "data" beside the executable.
    std::string dataFolder;
    QDate minBirthDate{1980, 1, 1};
    QDate minReceivedDate{2007, 1, 1};
    const platform::Clock* clock = nullptr;
    // The office's time limit for a decision, in days since an application came in (the user's settings may name
    // another, see DataFolderSettings::decisionDays).
    int decisionDays = 30;

    std::string dataDir() const { return dataFolder.empty() ? programDir + "data/" : dataFolder; }
    std::string schoolListPath() const { return dataDir() + "szkoly.dbp"; }
    QDateTime now() const;
};

// The part of text after the last separator; all of it without one, empty when it ends with one.
std::string lastPathPart(const std::string& text, char separator);
// The full path of the running program as the file system's bytes, so that a folder whose name is not valid
// UTF-8 still leads to its own data folder.
std::string runningExecutablePath();
// The folder of an executable's full path, with its trailing separator.
std::string programDirOf(const std::string& executablePath);
std::string currentYearText(const AppState& state);
// Names of the entries of dataDir matching "*.dbx" (any letter case, hidden ones and folders too), ascending.
std::vector<std::string> listDatabases(const std::string& dataDir);
// The database that the login offers first: the newest year among the names of four digits ("2026.dbx"), else
// the last name; -1 for none.
int defaultDatabase(const std::vector<std::string>& names);
