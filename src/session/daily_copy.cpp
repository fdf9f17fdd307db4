#include "session/daily_copy.h"

#include <QFile>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "session/storage_texts.h"
#include "storage/file.h"
#include "storage/school_list.h"

namespace session {

namespace {

namespace fs = std::filesystem;

const char* const schoolListName = "szkoly.dbp";
// The PCs put their copies in place and remove old day folders one at a time, under this file's lock. It lies
// beside the school list's lock, so the folder of copies holds nothing but the days.
const char* const turnLockName = "kopie.lck";

enum class Occasion { FirstLogin, AfterWork };

QString shown(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

bool isDayFolderName(const std::string& name)
{
    return name.size() == 10 && QDate::fromString(QString::fromLatin1(name), QStringLiteral("yyyy-MM-dd")).isValid();
}

// Keeps today's folder and the newest of the days before it, keptBackupDays in all. Folders of later days (made by
// a PC whose clock is ahead) are neither removed nor counted, and only folders named as days are ever removed;
// whatever else the user keeps there stays.
QStringList pruneDays(const std::string& backups, const QDate& today)
{
    const std::string todayName = today.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    std::vector<std::string> earlier;
    std::error_code error;
    for (fs::directory_iterator it(backups, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        if (isDayFolderName(name) && name < todayName && it->is_directory(ignored))
            earlier.push_back(name);
    }
    std::sort(earlier.begin(), earlier.end());
    QStringList failures;
    for (std::size_t i = 0; i + (keptBackupDays - 1) < earlier.size(); ++i) {
        std::error_code removal;
        fs::remove_all(backups + earlier[i], removal);
        std::error_code ignored;
        if (removal && fs::exists(fs::symlink_status(backups + earlier[i], ignored)))
            failures.append(shown(earlier[i]) + QStringLiteral(": ") +
                            storage_texts::causeText(removal.value(), removal.message()));
    }
    return failures;
}

QString failedCopy(Occasion occasion, const std::string& folder, const QString& failure, bool earlierCopyKept,
                   const std::vector<std::string>& published)
{
    QString text =
        occasion == Occasion::FirstLogin
            ? QStringLiteral("Nie udało się zrobić dzisiejszej kopii zapasowej w folderze %1:\n%2\n")
            : QStringLiteral("Nie udało się dopisać dzisiejszej pracy do kopii zapasowej w folderze %1:\n%2\n");
    text = text.arg(shown(folder), failure);
    text += occasion == Occasion::FirstLogin
                ? QStringLiteral("Dane w bazie nie zostały naruszone, można dalej pracować.")
                : QStringLiteral("Dane w bazie nie zostały naruszone.");
    if (earlierCopyKept)
        text += QStringLiteral("\nKopia zrobiona wcześniej tego dnia została bez zmian.");
    if (!published.empty()) {
        QStringList names;
        for (const std::string& name : published)
            names.append(shown(name));
        text += QStringLiteral("\nNowe kopie w tym folderze: %1.").arg(names.join(QStringLiteral(", ")));
    }
    return text;
}

QString describe(const baza::Snapshot& snapshot)
{
    const QString name = shown(snapshot.failedFile()) + QStringLiteral(": ");
    switch (snapshot.result()) {
    case baza::CopyResult::Missing:
        return name + QStringLiteral("nie ma takiego pliku.");
    case baza::CopyResult::Locked:
        return name + QStringLiteral("plik jest zajęty na innym stanowisku.");
    default:
        return name + storage_texts::causeText(snapshot.cause());
    }
}

QString backUp(Occasion occasion, const std::string& dataDir, const std::string& databaseFileName, const QDate& day,
               const baza::CopyProgress& progress, const BackupSeams& seams)
{
    const std::string backups = dataDir + "kopie/";
    const std::string folder = backupFolder(dataDir, day);
    if (occasion == Occasion::FirstLogin && baza::pathExists(folder + databaseFileName))
        return {};

    // Children's data: the copies and the folders made for them are open to no one the database is not open to.
    const unsigned filePermissions = baza::permissionsBeside(dataDir + databaseFileName);
    const unsigned folderPermissions = baza::folderPermissionsFor(filePermissions);
    for (const std::string& path : {backups, folder})
        if (const int error = baza::makeFolder(path, folderPermissions))
            return failedCopy(occasion, folder, shown(path) + QStringLiteral(": ") + storage_texts::causeText(error),
                              false, {});
    baza::removeAbandonedCopies(folder);

    const bool hadCopy = baza::pathExists(folder + databaseFileName);
    const std::string schoolList = dataDir + schoolListName;
    baza::Snapshot snapshot({dataDir + databaseFileName, schoolList, baza::schoolLockPath(schoolList)}, folder,
                            filePermissions, progress, seams.faults, seams.lockTimeoutMs);
    if (snapshot.result() != baza::CopyResult::Copied)
        return failedCopy(occasion, folder, describe(snapshot), hadCopy, {});

    const baza::LockFileHold turn(dataDir + turnLockName, filePermissions, seams.lockTimeoutMs);
    if (turn.result() == baza::LockResult::Busy)
        return failedCopy(occasion, folder, QStringLiteral("inne stanowisko zapisuje w tej chwili swoje kopie."),
                          hadCopy, {});
    // A lock file that this PC may not write costs only the order of the PCs: each copy is still whole.
    if (!snapshot.publish())
        return failedCopy(occasion, folder, describe(snapshot), hadCopy && !snapshot.changedFolder(),
                          snapshot.published());
    if (turn.result() != baza::LockResult::Held)
        return {};
    const QStringList leftOver = pruneDays(backups, day);
    if (leftOver.isEmpty())
        return {};
    return QStringLiteral("Kopia zapasowa w folderze %1 jest zrobiona, ale nie udało się usunąć starszych kopii:\n%2")
        .arg(shown(folder), leftOver.join(QLatin1Char('\n')));
}

} // namespace

std::string backupFolder(const std::string& dataDir, const QDate& day)
{
    return dataDir + "kopie/" + day.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "/";
}

QString backUpToday(const std::string& dataDir, const std::string& databaseFileName, const QDate& today,
                    const BackupSeams& seams)
{
    return backUp(Occasion::FirstLogin, dataDir, databaseFileName, today, {}, seams);
}

QString backUpTodaysWork(const std::string& dataDir, const std::string& databaseFileName, const QDate& today,
                         const baza::CopyProgress& progress, const BackupSeams& seams)
{
    return backUp(Occasion::AfterWork, dataDir, databaseFileName, today, progress, seams);
}

} // namespace session
