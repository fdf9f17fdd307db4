// Enter that no control of a page took: a button with the focus is pressed, otherwise the page's own button
// while it is enabled.
#pragma once

class QKeyEvent;
class QPushButton;
class QWidget;

// True when the event was Enter and has been handled.
bool pressOnEnter(QKeyEvent* event, QWidget* focus, QPushButton* pageButton);
