#include "register/filter_hint.h"

#include <QEvent>
#include <QLineEdit>

FilterHint::FilterHint(QLineEdit* box, const QString& text)
    : QLabel(text, box)
    , m_box(box)
{
    setObjectName(box->objectName() + QStringLiteral("Hint"));
    setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #a0a0a0;"
                                 " padding: 1px 4px; }"));
    hide();
    box->installEventFilter(this);
}

void FilterHint::showBesideBox()
{
    // Above the other controls of the window, just under the box, so it covers none of the box's text.
    QWidget* window = m_box->window();
    if (parentWidget() != window)
        setParent(window);
    adjustSize();
    QPoint at = m_box->mapTo(window, QPoint(0, m_box->height() + 1));
    at.setX(std::min(at.x(), std::max(0, window->width() - width())));
    move(at);
    raise();
    show();
}

bool FilterHint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
        hide();
    return QLabel::eventFilter(watched, event);
}
