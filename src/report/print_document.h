// A document of titled tables, painted page by page on a printer or a PDF writer: the title on every page, each
// table's header row repeated on every page it spans, and "strona N z M" at the foot.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPagedPaintDevice;

namespace report {

struct PrintColumn
{
    QString caption;
    // The column's part of the page width, against the other columns' parts.
    double share = 1;
};

struct PrintTable
{
    QString heading;
    std::vector<PrintColumn> columns;
    bool showHeader = true;
    int rows = 0;
    // Rows are asked for one page at a time, so a long list never stands in the document twice.
    std::function<QStringList(int row)> row;
    // Cells wrap onto more lines (memo fields) instead of being cut with an ellipsis.
    bool wrap = false;
    // The last row is a total and stands out.
    bool lastRowIsTotal = false;
    // Drawn under the table, as wide as the page allows (a chart).
    QImage image;
};

struct PrintDocument
{
    QString title;
    QString subtitle;
    std::vector<PrintTable> tables;
};

// Called after each page; false stops the painting there.
using PageProgress = std::function<bool(int page, int pages)>;

enum class PaintResult { Done, Stopped, Failed };

// Paints the whole document on a device whose pages are set up already. Failed: the device could not be painted
// on (a file that cannot be written).
PaintResult paintDocument(QPagedPaintDevice& device, const PrintDocument& document, const PageProgress& progress = {});

// The number of pages the document takes on the device.
int documentPages(QPagedPaintDevice& device, const PrintDocument& document);

// "strona N z M"
QString pageFooter(int page, int pages);

} // namespace report
