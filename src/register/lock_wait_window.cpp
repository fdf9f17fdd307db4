/*
 * Decides, each time a waiting file operation asks, whether to go on waiting, and puts up a
 * cancellable window when the wait grows long.
 */
#include "register/lock_wait_window.h"

#include <QApplication>
#include <QFileInfo>

#include "platform/progress_window.h"

LockWaitWindow::LockWaitWindow(QWidget* parent)
    : m_parent(parent)
{
}

LockWaitWindow::~LockWaitWindow() = default;

bool LockWaitWindow::keepWaiting(const std::string& path, std::chrono::milliseconds waited)
{
    // At 400 ms the wait goes on unseen; at 1000 ms the window is made.
    if (waited < shownAfter)
        return true;
    if (!m_window) {
        const QString name = QFileInfo(QString::fromStdString(path)).fileName();
        m_window = platform::makeProgressWindow(
            m_parent, QStringLiteral("LockWait"), QStringLiteral("Czekam na bazę"),
            QStringLiteral("Baza %1 jest teraz używana na innym stanowisku.\nCzekam, aż zostanie zwolniona. "
                           "\"Anuluj\" przerywa czekanie: nic nie zostanie zmienione.")
                .arg(name),
            QStringLiteral("Anuluj"), 0);
        m_window->show();
    }
    // Keeps the window painted and its button working; the other windows take no input meanwhile.
    QApplication::processEvents();
    // Read after the events are processed, so a click just made counts at once.
    return !m_window->wasCanceled();
}

void LockWaitWindow::waitEnded()
{
    // The next wait starts with no window and no earlier cancel.
    m_window.reset();
}
