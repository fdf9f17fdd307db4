#include "register/window_notices.h"

#include "platform/dialogs.h"
#include "register/busy_window.h"

void WindowNotices::warning(const std::string& text)
{
    m_dialogs.warning(QString::fromStdString(text));
}

void WindowNotices::showBusy()
{
    if (m_busy)
        m_busy->showBusy();
}

void WindowNotices::hideBusy()
{
    if (m_busy)
        m_busy->hideBusy();
}
