/*
 * Makes the day's copies under a shared lock and thins out old day folders. backUpToday first
 * looks at which copies the day's folder already holds and returns at once when none is lacking,
 * so repeated calls cost little. Otherwise copyOne fetches each lacking file and adds its failures
 * to one list, which decides whether pruneDays may run. After a partial failure the next call
 * tries only the file still lacking.
 */
#include "report/backup.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "storage/file.h"
#include "storage/school_list.h"
#include "storage/snapshot.h"

namespace report {

namespace {

namespace fs = std::filesystem;

const char* const schoolListName = "szkoly.dbp";

QString shown(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A copy goes to a temporary name first and is renamed when whole, so a name in the folder is always a whole copy.
bool copyOne(const std::string& source, const std::string& lockPath, const std::string& target, bool mayBeMissing,
             QStringList& failures)
{
    // The temporary name lies in the target's own folder, so the rename never has to cross file
    // systems.
    const std::string part = target + ".part";
    std::error_code ignored;
    // A partial file left by an interrupted run is cleared first; there being none is no error
    // that matters here.
    fs::remove(part, ignored);
    std::string error;
    const baza::CopyResult result = baza::copyUnderSharedLock(source, lockPath, part, error);
    const QString name = shown(fs::path(source).filename().string());
    switch (result) {
    case baza::CopyResult::Copied:
        if (std::rename(part.c_str(), target.c_str()) == 0) {
            baza::syncFolderOf(target);
            return true;
        }
        failures.append(name + QStringLiteral(": ") + shown(baza::describeError(errno)));
        break;
    case baza::CopyResult::Missing:
        // Success without a copy: the school list may vanish between the caller's check and this
        // read.
        if (mayBeMissing)
            return true;
        failures.append(name + QStringLiteral(": nie ma takiego pliku"));
        break;
    case baza::CopyResult::Locked:
        failures.append(name + QStringLiteral(": plik jest zajęty przez inny komputer"));
        break;
    case baza::CopyResult::Failed:
        failures.append(name + QStringLiteral(": ") + shown(error));
        break;
    }
    // Every failure ends here, a failed rename included, so no partial file stays behind.
    fs::remove(part, ignored);
    return false;
}

// The length is checked as well as the date, and the date must exist: 2024-02-30 is not a day
// folder.
bool isDayFolderName(const std::string& name)
{
    return name.size() == 10 && QDate::fromString(QString::fromLatin1(name), QStringLiteral("yyyy-MM-dd")).isValid();
}

// Only folders named as days are ever removed; whatever else the user keeps there stays.
void pruneDays(const std::string& backups, QStringList& failures)
{
    std::vector<std::string> days;
    std::error_code error;
    for (fs::directory_iterator it(backups, error); !error && it != fs::directory_iterator(); it.increment(error))
        if (it->is_directory() && isDayFolderName(it->path().filename().string()))
            days.push_back(it->path().filename().string());
    // With year, month and day in fixed widths, the order of the names is the order of the days,
    // oldest first.
    std::sort(days.begin(), days.end());
    // With 32 folders only i = 0 and 1 pass the test, and the newest 30 stay; with 30 or fewer
    // nothing is removed. Today's folder counts among them.
    for (std::size_t i = 0; i + keptBackupDays < days.size(); ++i) {
        std::error_code removal;
        fs::remove_all(backups + days[i], removal);
        if (removal)
            failures.append(shown(days[i]) + QStringLiteral(": ") + QString::fromStdString(removal.message()));
    }
}

} // namespace

std::string backupFolder(const std::string& dataDir, const QDate& day)
{
    return dataDir + "kopie/" + day.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "/";
}

QString backUpToday(const std::string& dataDir, const std::string& databaseFileName, const QDate& today)
{
    const std::string folder = backupFolder(dataDir, today);
    const std::string schoolList = dataDir + schoolListName;
    std::error_code error;
    const bool databaseDone = fs::exists(folder + databaseFileName, error);
    // No school list in the data folder counts as done, as there is nothing to copy.
    const bool schoolsDone = fs::exists(folder + schoolListName, error) || !fs::exists(schoolList, error);
    if (databaseDone && schoolsDone)
        return {};

    QStringList failures;
    fs::create_directories(folder, error);
    if (error) {
        failures.append(shown(folder) + QStringLiteral(": ") + QString::fromStdString(error.message()));
    } else {
        // The trailing slash is cut so that the path ends in the day folder's own name and its
        // parent is kopie.
        baza::syncFolderOf(folder.substr(0, folder.size() - 1));
        // The database file is its own lock file, while the school list is locked through a
        // separate path.
        if (!databaseDone)
            copyOne(dataDir + databaseFileName, dataDir + databaseFileName, folder + databaseFileName, false, failures);
        if (!schoolsDone)
            copyOne(schoolList, baza::schoolLockPath(schoolList), folder + schoolListName, true, failures);
        if (failures.isEmpty()) {
            // Kept apart from failures, since the copies are already made and the warning must say
            // so.
            QStringList leftOver;
            pruneDays(dataDir + "kopie/", leftOver);
            if (!leftOver.isEmpty())
                return QStringLiteral(
                           "Dzisiejsza kopia zapasowa jest zrobiona, ale nie udało się usunąć starszych:\n%1")
                    .arg(leftOver.join(QLatin1Char('\n')));
        }
    }
    if (failures.isEmpty())
        return {};
    return QStringLiteral("Nie udało się zrobić dzisiejszej kopii zapasowej w folderze %1:\n%2\n"
                          "Dane w bazie nie zostały naruszone, można dalej pracować.")
        .arg(shown(folder), failures.join(QLatin1Char('\n')));
}

} // namespace report
