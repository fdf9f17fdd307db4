// Storage's notes, worded and shown through the windows.
#pragma once

#include "storage/notices.h"

namespace platform {
class Dialogs;
}

class WindowNotices : public baza::StorageNotices
{
public:
    explicit WindowNotices(platform::Dialogs& dialogs)
        : m_dialogs(dialogs)
    {
    }

    void note(const baza::Note& note) override;

private:
    platform::Dialogs& m_dialogs;
};
