/*
 * Turns a QLabel into a clickable link: a left click released inside it, or Space, Return or Enter
 * while it has the focus, emits clicked. Gaining and losing the focus switches the underline on
 * and off.
 */
#include "startup/link_label.h"

#include <QKeyEvent>
#include <QMouseEvent>

LinkLabel::LinkLabel(const QString& name, const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color: blue;"));
    // Focus comes by keyboard only, so a mouse click does not leave the label underlined.
    setFocusPolicy(Qt::TabFocus);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        break;
    // Other keys go on to QLabel, so that they can still reach the dialog, Escape for example.
    default:
        QLabel::keyPressEvent(event);
    }
}

void LinkLabel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    underline(true);
}

void LinkLabel::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    underline(false);
}

void LinkLabel::underline(bool on)
{
    // font() is read-only, so a copy is changed and set back, which keeps the family and size.
    QFont shown = font();
    shown.setUnderline(on);
    setFont(shown);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the label and released elsewhere is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
