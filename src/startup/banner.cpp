/*
 * Paints the program's name in bold white letters on a dark blue strip of fixed size, afresh at
 * each paint event.
 */
#include "startup/banner.h"

#include <QPainter>

namespace {

const QColor background(0x1f, 0x3a, 0x68);
const QColor foreground(Qt::white);

} // namespace

Banner::Banner(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
    setFixedSize(444, 40);
}

void Banner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background);
    // Both colours only: no antialiasing, or the letters' edges would add shades between them.
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font = painter.font();
    font.setPixelSize(26);
    font.setBold(true);
    // The font's own strategy is set as well as the painter's hint, so both ask for hard edges.
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(foreground);
    // Only the left edge moves, by 14 pixels; the text stays centred vertically.
    painter.drawText(rect().adjusted(14, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Korvel"));
}
