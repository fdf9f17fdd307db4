/*
 * Turns Return or the keypad Enter into a button click, and reports either as handled even when no
 * button was enabled.
 */
#include "register/enter_key.h"

#include <QKeyEvent>
#include <QPushButton>

bool pressOnEnter(QKeyEvent* event, QWidget* focus, QPushButton* pageButton)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (auto* button = qobject_cast<QPushButton*>(focus))
        button->click();
    else if (pageButton->isEnabled())
        pageButton->click();
    return true;
}
