#include "platform/choice_box.h"

#include <QFocusEvent>

namespace platform {

ChoiceBox::ChoiceBox(const QString& name, QWidget* parent)
    : QComboBox(parent)
{
    setObjectName(name);
    setEditable(false);
    setCurrentIndex(-1);
}

void ChoiceBox::replaceItems(const QStringList& items)
{
    clear();
    addItems(items);
    setCurrentIndex(-1);
}

QStringList ChoiceBox::items() const
{
    QStringList result;
    for (int i = 0; i < count(); ++i)
        result.append(itemText(i));
    return result;
}

void ChoiceBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // Only the user moving into the box counts: Qt also gives the focus back when the window is reactivated,
    // a popup closes or the box's page is shown again, and a choice must survive those.
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        emit entered();
        break;
    default:
        break;
    }
}

} // namespace platform
