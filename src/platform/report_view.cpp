#include "platform/report_view.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <utility>

namespace platform {

namespace {

const QColor gridColour(0xd8, 0xd8, 0xd8);

// A report list's cells: the text, cut with "…" where the column is too narrow, in the row's colours, with a grid
// line at the right and the bottom. Each text is laid out once (and once more for each width that cuts it) and
// drawn from that layout at every repaint: the style's own item drawing shaped the text of every visible cell two
// or three times per repaint, which made most of a keystroke's time in the list's filter.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget* view = option.widget;
        const QStyle* style = view ? view->style() : QApplication::style();
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        // A selected row keeps its colour when the focus is elsewhere, as a report list shows it.
        const QPalette::ColorGroup group =
            option.state.testFlag(QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
        const QRect cell = option.rect;
        painter->save();
        if (selected)
            painter->fillRect(cell, option.palette.brush(group, QPalette::Highlight));
        painter->setPen(gridColour);
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());

        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
            const QRect room = cell.adjusted(margin, 0, -margin - 1, -1);
            const QVariant aligned = index.data(Qt::TextAlignmentRole);
            const Qt::Alignment alignment =
                aligned.isValid() ? Qt::Alignment(aligned.toInt()) : option.displayAlignment;
            const Laid& laid = laidOut(text, option.font, room.width());
            qreal x = room.left();
            if (alignment.testFlag(Qt::AlignRight))
                x = room.right() + 1 - laid.width;
            else if (alignment.testFlag(Qt::AlignHCenter))
                x = room.left() + (room.width() - laid.width) / 2;
            const qreal y = room.top() + (room.height() - QFontMetricsF(option.font).height()) / 2;
            const QVariant foreground = index.data(Qt::ForegroundRole);
            QColor colour = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
            if (!selected && foreground.canConvert<QBrush>())
                colour = qvariant_cast<QBrush>(foreground).color();
            painter->setFont(option.font);
            painter->setPen(colour);
            painter->drawStaticText(QPointF(std::max<qreal>(x, room.left()), y), laid.text);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A pixel each way for the grid lines.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(1, 1);
    }

private:
    struct Laid
    {
        QStaticText text;
        qreal width = 0;
    };

    const Laid& laidOut(const QString& text, const QFont& font, int room) const
    {
        if (font != m_font || m_whole.size() + m_cut.size() > maxLaidOut) {
            m_font = font;
            m_whole.clear();
            m_cut.clear();
        }
        auto whole = m_whole.find(text);
        if (whole == m_whole.end())
            whole = m_whole.insert(text, lay(text, font));
        if (whole->width <= room)
            return *whole;
        const std::pair<QString, int> key{text, room};
        auto cut = m_cut.find(key);
        if (cut == m_cut.end())
            cut = m_cut.insert(key, lay(QFontMetrics(font).elidedText(text, Qt::ElideRight, room), font));
        return *cut;
    }

    static Laid lay(const QString& text, const QFont& font)
    {
        Laid laid;
        laid.text.setTextFormat(Qt::PlainText);
        laid.text.setText(text);
        laid.text.prepare(QTransform(), font);
        laid.width = laid.text.size().width();
        return laid;
    }

    // A few screens of texts, several times over; beyond that the layouts are made again as they are shown.
    static constexpr qsizetype maxLaidOut = 4096;
    mutable QFont m_font;
    mutable QHash<QString, Laid> m_whole;
    mutable QHash<std::pair<QString, int>, Laid> m_cut;
};

} // namespace

ReportView::ReportView(const QString& name, QAbstractItemModel* model, QWidget* parent)
    : QTreeView(parent)
    , m_model(model)
{
    setObjectName(name);
    setModel(model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Grid lines between the cells, as a report list draws them.
    setItemDelegate(new CellDelegate(this));
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
}

int ReportView::currentRow() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void ReportView::makeCurrent(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        clearSelection();
        setCurrentIndex({});
        return;
    }
    // Making a row current does not scroll the list to it.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    setCurrentIndex(m_model->index(row, 0));
    selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setAutoScroll(scrolls);
}

void ReportView::mousePressEvent(QMouseEvent* event)
{
    // A release lost to a box opened by the double click must not swallow the next click.
    m_releaseEndsDoubleClick = false;
    QTreeView::mousePressEvent(event);
}

void ReportView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    const bool endsDoubleClick = std::exchange(m_releaseEndsDoubleClick, false);
    if (event->button() == Qt::LeftButton && !endsDoubleClick)
        emit listClicked();
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_releaseEndsDoubleClick = true;
        emit listDoubleClicked();
    }
}

void ReportView::keyPressEvent(QKeyEvent* event)
{
    // Enter on a row opens it, as a double click does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        event->accept();
        emit listDoubleClicked();
        return;
    }
    // Delete carries the text DEL on some systems, yet types nothing.
    const QString text = event->text();
    if (!text.isEmpty() && text != QStringLiteral("\x7f"))
        emit listKeyPressed(text);
    QTreeView::keyPressEvent(event);
}

void ReportView::focusInEvent(QFocusEvent* event)
{
    // Qt makes the first row current when a list without a current row takes the focus; here a list that was
    // emptied keeps no current row until the user picks one.
    const bool hadCurrent = currentIndex().isValid();
    QTreeView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

} // namespace platform
