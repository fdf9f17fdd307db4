// The daily backup: at the first login of a day the database file and the school list are copied into
// data/kopie/RRRR-MM-DD/, and only the newest folders are kept.
#pragma once

#include <QDate>
#include <QString>
#include <string>

namespace report {

inline constexpr int keptBackupDays = 30;

// The folder of one day's copies, with a trailing "/".
std::string backupFolder(const std::string& dataDir, const QDate& day);

// Copies what today's folder lacks: the database (once a day per database) and the school list. The older
// folders are pruned to keptBackupDays only after every copy succeeded, so a failing disk never costs the old
// copies. Returns the text of a warning, or an empty text when all went well.
QString backUpToday(const std::string& dataDir, const std::string& databaseFileName, const QDate& today);

} // namespace report
