// Storage's warnings and busy window, shown through the windows.
#pragma once

#include "storage/notices.h"

namespace platform {
class Dialogs;
}
class BusyWindow;

class WindowNotices : public baza::StorageNotices
{
public:
    explicit WindowNotices(platform::Dialogs& dialogs)
        : m_dialogs(dialogs)
    {
    }
    void setBusyWindow(BusyWindow* busy) { m_busy = busy; }

    void warning(const std::string& text) override;
    void showBusy() override;
    void hideBusy() override;

private:
    platform::Dialogs& m_dialogs;
    BusyWindow* m_busy = nullptr;
};
