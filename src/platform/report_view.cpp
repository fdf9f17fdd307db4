#include "platform/report_view.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

namespace platform {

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
    setStyleSheet(
        QStringLiteral("QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }"
                       "QTreeView::item:selected { background: palette(highlight);"
                       " color: palette(highlighted-text); }"));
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
