#include "register/lock_wait_window.h"

#include <QApplication>
#include <QFileInfo>

#include "platform/text_codec.h"

LockWaitWindow::LockWaitWindow(QWidget* parent)
    : m_parent(parent)
{
}

LockWaitWindow::~LockWaitWindow()
{
    delete m_window.data();
}

bool LockWaitWindow::keepWaiting(const std::string& path, std::chrono::milliseconds waited)
{
    if (waited < shownAfter)
        return true;
    if (!m_window) {
        const QString name = QFileInfo(QString::fromStdString(path)).fileName();
        m_window = new QProgressDialog(QStringLiteral("Baza %1 jest teraz używana na innym stanowisku.\nCzekam, aż "
                                                      "zostanie zwolniona. \"Anuluj\" przerywa czekanie: nic nie "
                                                      "zostanie zmienione.")
                                           .arg(name),
                                       QStringLiteral("Anuluj"), 0, 0, m_parent);
        m_window->setObjectName(QStringLiteral("LockWait"));
        m_window->setWindowTitle(QStringLiteral("Czekam na bazę"));
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->setMinimumDuration(0);
        m_window->setAutoClose(false);
        m_window->setAutoReset(false);
        m_window->show();
    }
    // Keeps the window painted and its button working; the other windows take no input meanwhile.
    QApplication::processEvents();
    return !m_window->wasCanceled();
}

void LockWaitWindow::waitEnded()
{
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
    }
    m_window = nullptr;
}
