// The printed forms of the list and of one application.
#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <string>

#include "report/listed_rows.h"
#include "report/print_document.h"
#include "report/record_fields.h"

namespace report {

// The year a database is named after ("2007.dbx" gives "2007").
QString databaseYear(const std::string& databaseFileName);

// What the list shows, in its order; list must outlive the document.
PrintDocument listDocument(const ListedRows& list, const std::string& databaseFileName, const QDate& printed);

// One application with its fields labelled as on the show/change page; texts are stored (Windows-1250) texts.
PrintDocument applicationDocument(const std::array<std::string, fieldCount>& texts, const std::string& databaseFileName,
                                  const QDate& printed);

} // namespace report
