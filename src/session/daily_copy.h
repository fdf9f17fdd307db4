// The day's copy: the database, the school list (and the journal of a change that a crash cut short, when there is
// one) copied together into data/kopie/RRRR-MM-DD/, at the first login of a day and again when the program closes
// after this PC saved something; only the newest day folders are kept.
#pragma once

#include <QDate>
#include <QString>
#include <string>

#include "storage/snapshot.h"

namespace session {

inline constexpr int keptBackupDays = 30;
// From this size of the files to copy, the close shows a progress window while it copies.
inline constexpr std::uint64_t bytesWithoutProgress = 4u << 20;

// The folder of one day's copies, with a trailing "/".
std::string backupFolder(const std::string& dataDir, const QDate& day);

// Test seams: the file steps of the copy, and how long it waits for another PC's lock.
struct BackupSeams
{
    baza::FaultPlan* faults = nullptr;
    int lockTimeoutMs = 3000;
};

// The first login of a day: copies the database with the school list when today's folder has no copy of this
// database yet. Returns the text of a warning, or an empty text when all went well.
QString backUpToday(const std::string& dataDir, const std::string& databaseFileName, const QDate& today,
                    const BackupSeams& seams = {});

// After this PC's saves: copies the database with the school list again, replacing the day folder's copies.
QString backUpTodaysWork(const std::string& dataDir, const std::string& databaseFileName, const QDate& today,
                         const baza::CopyProgress& progress = {}, const BackupSeams& seams = {});

} // namespace session
