// Storage notices that keep every warning and busy-window step, in order, for the tests to check.
#pragma once

#include <string>
#include <vector>

#include "storage/notices.h"

namespace testing_support {

class RecordingNotices : public baza::StorageNotices
{
public:
    void warning(const std::string& text) override { events.push_back("warning:" + text); }
    void showBusy() override { events.push_back("showBusy"); }
    void hideBusy() override { events.push_back("hideBusy"); }

    std::vector<std::string> warnings() const;

    std::vector<std::string> events;
};

} // namespace testing_support
