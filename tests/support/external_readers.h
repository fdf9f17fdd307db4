// Reading what the program wrote with independent tools: Python's csv module, poppler's pdftotext and pdfinfo.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace testing_support {

// The cells of a CSV file as Python's csv module reads it (UTF-8 with a byte-order mark, semicolons).
std::vector<QStringList> readCsvWithPython(const std::string& path);

// The text of a PDF file as pdftotext gives it, pages separated by form feeds.
QString pdfText(const std::string& path);
int pdfPages(const std::string& path);

} // namespace testing_support
