#include "register/busy_window.h"

#include <QCoreApplication>
#include <QEventLoop>

BusyWindow::BusyWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Ładuję, czekaj..."));
    setFixedSize(260, 1);
    setModal(false);
    // Showing it must not take the keyboard focus away from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void BusyWindow::showBusy()
{
    show();
    raise();
    repaint();
    // The work that follows keeps the event loop busy, so the window must reach the screen now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BusyWindow::hideBusy()
{
    hide();
}
