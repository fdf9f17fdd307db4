// The printed forms of the list and of one application.
#pragma once

#include <QDate>
#include <QString>
#include <QImage>
#include <array>
#include <string>

#include "session/listed_rows.h"
#include "report/print_document.h"
#include "session/record_fields.h"
#include "session/statistics.h"

namespace report {

// The year a database is named after ("2007.dbx" gives "2007").
QString databaseYear(const std::string& databaseFileName);

// What the list shows, in its order; list must outlive the document.
PrintDocument listDocument(const session::ListedRows& list, const std::string& databaseFileName, const QDate& printed);

// The applications waiting for a decision (session::WaitingList), as the list prints, with the days each has waited.
PrintDocument waitingDocument(const session::ListedRows& list, const std::string& databaseFileName,
                              const QDate& printed, int limitDays, int pastLimit);

// One application with its fields labelled as on the show/change page; texts are stored (Windows-1250) texts.
PrintDocument applicationDocument(const std::array<std::string, session::fieldCount>& texts,
                                  const std::string& databaseFileName, const QDate& printed);

// charts: one picture per category, or none.
PrintDocument statisticsDocument(const session::Statistics& statistics, const QString& databaseYear,
                                 const QDate& printed, const std::array<QImage, 5>& charts = {});

} // namespace report
