// The process-wide state of the program, one object passed by reference to the windows.
#pragma once

#include <QDate>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "storage/records.h"

struct EditKey
{
    std::string firstName;
    std::string lastName;
    std::string birthDate;
    std::string school;
    std::string number;
};

struct AppState
{
    // Full path of the running executable, given by the entry; programDir is computed from it.
    std::string executablePath;
    // The executable's folder with a trailing "/".
    std::string programDir;
    // The data folder that the entry settled on at start (the command line's, the one beside the executable, or the
    // user's choice), with a trailing "/"; while empty, the folder "data" beside the executable.
    std::string dataFolder;
    std::string databaseFileName;
    baza::DatabaseHeader header;
    bool mayCloseLogin = false;
    bool fullAccess = false;
    // The database file may only be read (a read-only file, share or medium): saves are refused at once.
    bool readOnly = false;
    // The database's folder takes no new file, so no journal can be made there: changes of applications are refused
    // at once (adds, which need none, still work).
    bool folderReadOnly = false;
    // This PC has saved something (an application, a change, the school list) since the day's copy was taken: the
    // program copies again when it closes, so the day's work reaches a copy the same day.
    bool savedSinceDayCopy = false;
    QDate minBirthDate{1980, 1, 1};
    QDate minReceivedDate{2007, 1, 1};
    EditKey editKey;
    // Windows-1250 bytes, like every stored text.
    std::string selectedSchool;
    const platform::Clock* clock = nullptr;

    std::string dataDir() const { return dataFolder.empty() ? programDir + "data/" : dataFolder; }
    std::string databasePath() const { return dataDir() + databaseFileName; }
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
