// Getting a document or a spreadsheet out: the print preview, a PDF file, a CSV file. Long documents paint with a
// progress window that can stop them; a file is written whole or not at all, and an old file of that name stays
// as it was unless the new one is complete. The files hold applications of children, so only the user who wrote
// one may read it.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <utility>

#include "session/pieced_text.h"
#include "report/print_document.h"

class QPagedPaintDevice;
class QWidget;

namespace platform {
class Dialogs;
}

namespace report {

// A4 upright with margins of 15 mm: every printout's pages.
void setUpPages(QPagedPaintDevice& device);

// Opens Qt's print preview; printing from it paints the document again on the chosen printer.
void previewDocument(QWidget* parent, const PrintDocument& document);

// Asks for a file name and writes the document there as PDF. Returns the path written, or empty.
QString savePdf(QWidget* parent, platform::Dialogs& dialogs, const PrintDocument& document,
                const QString& suggestedName);

// What an export built: its text, or why there is none.
struct ExportText
{
    ExportText(session::PiecedText text)
        : text(std::move(text))
    {
    }
    ExportText(std::string text)
        : text(std::move(text))
    {
    }
    static ExportText failed(QString why)
    {
        ExportText result{session::PiecedText()};
        result.failure = std::move(why);
        return result;
    }
    // The clerk stopped the build (the wait for another PC): nothing is written and nothing more is said.
    static ExportText cancelled()
    {
        ExportText result{session::PiecedText()};
        result.wasCancelled = true;
        return result;
    }

    session::PiecedText text;
    // Set when the text could not be built: nothing is written, and the user is told this.
    QString failure;
    bool wasCancelled = false;
};

// Asks for a file name, then builds the text (after the question, so a cancelled dialog costs no walk of the
// file) and writes it. Returns the path written, or empty; a build that failed writes nothing, not even over an
// old file of the name chosen, and says why in one warning.
QString saveCsv(QWidget* parent, platform::Dialogs& dialogs, const QString& suggestedName,
                const std::function<ExportText()>& build);

// The steps under the two above, without dialogs. error gets the reason of a failure.
PaintResult writePdf(const QString& path, const PrintDocument& document, const PageProgress& progress, QString& error);
bool writeWholeFile(const QString& path, const session::PiecedText& text, QString& error);

} // namespace report
