// The busy window: only a title bar saying the program is working.
#pragma once

#include <QDialog>

class BusyWindow : public QDialog
{
    Q_OBJECT
public:
    explicit BusyWindow(QWidget* parent = nullptr);

    // Shows the window and has it painted before the caller's work starts; shows do not nest.
    void showBusy();
    void hideBusy();
};
