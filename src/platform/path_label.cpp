/*
 * Draws a shortened copy of the text while text() keeps the whole; painting and the tooltip both
 * ask shownText, so they agree on whether anything was cut.
 */
#include "platform/path_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace platform {

PathLabel::PathLabel(QWidget* parent)
    : QLabel(parent)
{
    // Otherwise Qt could take a path with markup-like characters for rich text.
    setTextFormat(Qt::PlainText);
}

QString PathLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void PathLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

bool PathLabel::event(QEvent* event)
{
    // The tooltip follows the text, whoever sets it.
    if (event->type() == QEvent::ToolTip)
        setToolTip(shownText() == text() ? QString() : text());
    return QLabel::event(event);
}

} // namespace platform
