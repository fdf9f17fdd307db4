/*
 * Moves a vertical position down the page table by table and breaks to a new page when the next
 * piece would cross the lower bound. paintDocument runs this layout twice: first without a
 * painter, to learn the page count that the footers print, then with one. Both runs must reach the
 * same heights, so device, document and row texts may not change between them. Progress is asked
 * as a page ends, and its refusal travels back through the bool results to become Stopped.
 */
#include "report/print_document.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace report {

namespace {

// In points, like the gap below; multiplied by m_points before use.
constexpr double cellPaddingPt = 2.5;
constexpr double gapPt = 8;

// One walk of the document serves both to count the pages (no painter) and to paint them.
class Layout
{
public:
    // The page must be set up on the device beforehand, because its size and resolution are read
    // once here. Device and document are kept by reference and must outlive the layout.
    Layout(QPagedPaintDevice& device, const PrintDocument& document, QPainter* painter)
        : m_device(device)
        , m_document(document)
        , m_painter(painter)
        , m_text(fontOf(9, false))
        , m_bold(fontOf(9, true))
        , m_title(fontOf(13, true))
        , m_textMetrics(m_text, &device)
        , m_boldMetrics(m_bold, &device)
        , m_titleMetrics(m_title, &device)
        , m_points(device.logicalDpiY() / 72.0)
        , m_width(device.width())
        , m_height(device.height())
    {
        // The body lies between these two bounds, leaving room for title and subtitle above and
        // the footer below. At 300 dpi m_points is 300 / 72, about 4.17, so the 8 pt gap takes
        // about 33 device units.
        m_top = m_titleMetrics.height() + m_textMetrics.height() + gapPt * m_points;
        m_bottom = m_height - m_textMetrics.height() - gapPt * m_points;
    }

    // Returns false when progress stopped it.
    bool run(int pages, const PageProgress& progress)
    {
        m_pages = pages;
        m_progress = progress;
        startPage();
        for (const PrintTable& table : m_document.tables)
            if (!addTable(table))
                return false;
        // The last page has no nextPage after it, so it is reported here; a refusal even now makes
        // the run count as stopped.
        return finishPage();
    }

    int page() const { return m_page; }

private:
    static QFont fontOf(int points, bool bold)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(points);
        font.setBold(bold);
        // No ligatures: text found or copied from the PDF must read "fi", not one joined glyph.
        font.setStyleStrategy(QFont::PreferNoShaping);
        return font;
    }

    double pad() const { return cellPaddingPt * m_points; }

    // Also runs while counting, where it just advances the page number and resets the position.
    void startPage()
    {
        ++m_page;
        m_y = m_top;
        if (!m_painter)
            return;
        m_painter->setFont(m_title);
        m_painter->setPen(Qt::black);
        m_painter->drawText(QRectF(0, 0, m_width, m_titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                            m_document.title);
        m_painter->setFont(m_text);
        m_painter->drawText(QRectF(0, m_titleMetrics.height(), m_width, m_textMetrics.height()),
                            Qt::AlignLeft | Qt::AlignVCenter, m_document.subtitle);
        m_painter->drawText(QRectF(0, m_height - m_textMetrics.height(), m_width, m_textMetrics.height()),
                            Qt::AlignHCenter | Qt::AlignVCenter, pageFooter(m_page, m_pages));
    }

    // An empty progress function means going on.
    bool finishPage() { return !m_progress || m_progress(m_page, m_pages); }

    bool nextPage()
    {
        if (!finishPage())
            return false;
        // Called between pages only: beginning the painter has already opened the first page.
        if (m_painter)
            m_device.newPage();
        startPage();
        return true;
    }

    std::vector<double> columnWidths(const PrintTable& table) const
    {
        double total = 0;
        for (const PrintColumn& column : table.columns)
            total += column.share;
        std::vector<double> widths;
        // Shares 1, 1 and 2 on a width of 2000 give 500, 500 and 1000. If the shares add up to
        // zero, every width is 0 instead of a division by zero.
        for (const PrintColumn& column : table.columns)
            widths.push_back(total > 0 ? m_width * column.share / total : 0);
        return widths;
    }

    // metrics must belong to the font drawRow will use, bold for a total row, or wrapped text
    // could need more room than was measured.
    double rowHeight(const PrintTable& table, const std::vector<double>& widths, const QStringList& cells,
                     const QFontMetricsF& metrics) const
    {
        const double line = metrics.height() + 2 * pad();
        if (!table.wrap)
            return line;
        double height = line;
        for (std::size_t c = 0; c < widths.size() && c < static_cast<std::size_t>(cells.size()); ++c) {
            // The height of a million leaves the width as the practical limit, so the used height
            // tells how many lines the text wraps to. The width is kept at 1 or more for columns
            // narrower than their padding.
            const QRectF box(0, 0, std::max(1.0, widths[c] - 2 * pad()), 1e6);
            const QRectF used = metrics.boundingRect(box, Qt::TextWordWrap, cells[static_cast<int>(c)]);
            height = std::max(height, used.height() + 2 * pad());
        }
        // A cell taller than a page is cut at the page's foot rather than pushing the document on for ever.
        return std::min(height, m_bottom - m_top - line);
    }

    void drawRow(const PrintTable& table, const std::vector<double>& widths, const QStringList& cells, double height,
                 bool header, bool total)
    {
        if (!m_painter)
            return;
        const QFont& font = header || total ? m_bold : m_text;
        const QFontMetricsF& metrics = header || total ? m_boldMetrics : m_textMetrics;
        // Filled before the text is drawn, which it would otherwise cover.
        if (header)
            m_painter->fillRect(QRectF(0, m_y, m_width, height), QColor(225, 225, 225));
        m_painter->setFont(font);
        m_painter->setPen(Qt::black);
        double x = 0;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            // A row with fewer cells than columns gets empty texts for the rest.
            const QString text = c < static_cast<std::size_t>(cells.size()) ? cells[static_cast<int>(c)] : QString();
            const QRectF box(x + pad(), m_y + pad(), std::max(1.0, widths[c] - 2 * pad()), height - 2 * pad());
            if (table.wrap)
                m_painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            else
                m_painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                                    metrics.elidedText(text, Qt::ElideRight, box.width()));
            x += widths[c];
        }
        // A pen of width 0 draws one device pixel wide at any resolution.
        m_painter->setPen(QPen(QColor(150, 150, 150), 0));
        m_painter->drawLine(QPointF(0, m_y + height), QPointF(m_width, m_y + height));
    }

    bool addHeading(const PrintTable& table, const std::vector<double>& widths)
    {
        const double heading = table.heading.isEmpty() ? 0 : m_boldMetrics.height() + pad();
        const double header = table.showHeader ? m_boldMetrics.height() + 2 * pad() : 0;
        const double firstRow = m_textMetrics.height() + 2 * pad();
        // A heading never stands alone at a page's foot.
        if (m_y > m_top && m_y + heading + header + firstRow > m_bottom && !nextPage())
            return false;
        if (!table.heading.isEmpty()) {
            if (m_painter) {
                m_painter->setFont(m_bold);
                m_painter->setPen(Qt::black);
                m_painter->drawText(QRectF(0, m_y, m_width, m_boldMetrics.height()), Qt::AlignLeft, table.heading);
            }
            m_y += heading;
        }
        addHeader(table, widths);
        return true;
    }

    void addHeader(const PrintTable& table, const std::vector<double>& widths)
    {
        if (!table.showHeader)
            return;
        QStringList captions;
        for (const PrintColumn& column : table.columns)
            captions.append(column.caption);
        const double height = m_boldMetrics.height() + 2 * pad();
        drawRow(table, widths, captions, height, true, false);
        m_y += height;
    }

    bool addTable(const PrintTable& table)
    {
        const std::vector<double> widths = columnWidths(table);
        if (!addHeading(table, widths))
            return false;
        // Without wrapping, a row's height does not depend on its text, so counting skips fetching
        // the rows. A wrapped table has its rows fetched in both runs.
        const bool needCells = m_painter || table.wrap;
        for (int r = 0; r < table.rows; ++r) {
            const bool total = table.lastRowIsTotal && r == table.rows - 1;
            const QStringList cells = needCells ? table.row(r) : QStringList();
            const double height = rowHeight(table, widths, cells, total ? m_boldMetrics : m_textMetrics);
            // The height stays valid after the break, as the column widths are the same on each
            // page. The header is repeated there, the heading is not.
            if (m_y + height > m_bottom) {
                if (!nextPage())
                    return false;
                addHeader(table, widths);
            }
            drawRow(table, widths, cells, height, false, total);
            m_y += height;
        }
        if (!addImage(table.image))
            return false;
        // This may carry the position past the lower bound; the next table's addHeading then
        // starts a new page.
        m_y += gapPt * m_points;
        return true;
    }

    bool addImage(const QImage& image)
    {
        if (image.isNull())
            return true;
        QSizeF size = image.size();
        // Fits the image into the full width and half the body height, enlarging it if needed, so
        // it always fits on a fresh page. With a limit of 2000 by 1500, an image of 1000 by 500
        // becomes 2000 by 1000.
        size.scale(m_width, (m_bottom - m_top) / 2, Qt::KeepAspectRatio);
        m_y += pad();
        if (m_y + size.height() > m_bottom && !nextPage())
            return false;
        if (m_painter)
            m_painter->drawImage(QRectF(QPointF(0, m_y), size), image);
        m_y += size.height();
        return true;
    }

    QPagedPaintDevice& m_device;
    const PrintDocument& m_document;
    // Null while counting; positions advance just the same.
    QPainter* m_painter;
    QFont m_text;
    QFont m_bold;
    QFont m_title;
    // The metrics must stay declared after the fonts: members are initialised in declaration
    // order.
    QFontMetricsF m_textMetrics;
    QFontMetricsF m_boldMetrics;
    QFontMetricsF m_titleMetrics;
    double m_points;
    double m_width;
    double m_height;
    double m_top = 0;
    double m_bottom = 0;
    // Top of the next piece to be placed, in device units.
    double m_y = 0;
    int m_page = 0;
    int m_pages = 0;
    PageProgress m_progress;
};

} // namespace

QString pageFooter(int page, int pages)
{
    return QStringLiteral("strona %1 z %2").arg(page).arg(pages);
}

int documentPages(QPagedPaintDevice& device, const PrintDocument& document)
{
    Layout counting(device, document, nullptr);
    // Without progress nothing can stop this run. An empty document still counts as one page,
    // because run starts a page before looking at the tables.
    counting.run(0, {});
    return counting.page();
}

PaintResult paintDocument(QPagedPaintDevice& device, const PrintDocument& document, const PageProgress& progress)
{
    const int pages = documentPages(device, document);
    QPainter painter;
    if (!painter.begin(&device))
        return PaintResult::Failed;
    Layout painting(device, document, &painter);
    const bool finished = painting.run(pages, progress);
    // Ended explicitly because the result matters: a failure to finish the device outranks both
    // Done and Stopped.
    return painter.end() ? (finished ? PaintResult::Done : PaintResult::Stopped) : PaintResult::Failed;
}

} // namespace report
