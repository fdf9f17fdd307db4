// What storage shows the user: its warning boxes and the busy window. The windows implement it.
#pragma once

#include <string>
#include <utility>
#include <vector>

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

// Keeps an operation's warnings until its files are closed: a box that waits for the clerk's OK must never hold
// a lock that the other PCs wait for. The busy window is passed on at once.
class DeferredNotices final : public StorageNotices
{
public:
    explicit DeferredNotices(StorageNotices& shown)
        : m_shown(shown)
    {
    }
    void warning(const std::string& text) override { m_warnings.push_back(text); }
    void showBusy() override { m_shown.showBusy(); }
    void hideBusy() override { m_shown.hideBusy(); }
    // Shows the kept warnings in the order they came.
    void deliver()
    {
        std::vector<std::string> warnings = std::exchange(m_warnings, {});
        for (const std::string& text : warnings)
            m_shown.warning(text);
    }

private:
    StorageNotices& m_shown;
    std::vector<std::string> m_warnings;
};

// Runs body with notices that keep their warnings, and shows them when body has returned or raised, when every
// file it opened is closed.
template <typename Body> auto warningsAfterClose(StorageNotices& shown, Body&& body)
{
    DeferredNotices deferred(shown);
    try {
        auto result = body(static_cast<StorageNotices&>(deferred));
        deferred.deliver();
        return result;
    } catch (...) {
        deferred.deliver();
        throw;
    }
}

} // namespace baza
