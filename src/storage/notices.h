// What storage shows the user: its warning boxes and the busy window. The windows implement it.
#pragma once

#include <string>

namespace baza {

class StorageNotices
{
public:
    virtual ~StorageNotices() = default;
    // A modal warning box with an OK button; the text is UTF-8.
    virtual void warning(const std::string& text) = 0;
    virtual void showBusy() = 0;
    virtual void hideBusy() = 0;
};

} // namespace baza
