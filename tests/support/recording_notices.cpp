#include "support/recording_notices.h"

namespace testing_support {

std::vector<std::string> RecordingNotices::warnings() const
{
    std::vector<std::string> result;
    for (const std::string& event : events)
        if (event.rfind("warning:", 0) == 0)
            result.push_back(event.substr(8));
    return result;
}

} // namespace testing_support
