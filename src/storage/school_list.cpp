#include "school_list.h"

#include <cstdio>

#include "short_text.h"

namespace baza {

namespace {

constexpr char endOfFile = 26;

// Hides the busy window on every way out, also when an IoError passes.
class BusyScope
{
public:
    explicit BusyScope(StorageNotices& notices)
        : m_notices(notices)
    {
        m_notices.showBusy();
    }
    ~BusyScope() { m_notices.hideBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    StorageNotices& m_notices;
};

} // namespace

std::vector<std::string> parseSchoolList(std::string_view bytes)
{
    std::vector<std::string> names;
    std::size_t pos = 0;
    const std::size_t end = bytes.size();
    while (pos < end && bytes[pos] != endOfFile) {
        std::size_t stop = pos;
        while (stop < end && bytes[stop] != '\r' && bytes[stop] != endOfFile)
            ++stop;
        names.push_back(scrambleText(bytes.substr(pos, stop - pos)));
        pos = stop;
        if (pos < end && bytes[pos] == '\r') {
            ++pos;
            if (pos < end && bytes[pos] == '\n')
                ++pos;
        }
    }
    return names;
}

SchoolLoad loadSchools(const std::string& path, StorageNotices& notices, FaultPlan* faults)
{
    BusyScope busy(notices);
    SchoolLoad result;
    File file(path, faults);
    bool failed = !file.open(File::Mode::ReadOnly);
    if (!failed) {
        const std::int64_t size = file.size();
        std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
        if (size < 0 || !file.readAt(0, bytes.data(), bytes.size()))
            failed = true;
        else
            result.names = parseSchoolList(bytes);
    }
    if (failed) {
        notices.hideBusy();
        notices.warning("Blad zapisu/odczytu ! ");
        result.ok = false;
    }
    file.close();
    return result;
}

bool saveSchools(const std::string& path, const std::vector<std::string>& names, StorageNotices& notices,
                 FaultPlan* faults)
{
    BusyScope busy(notices);
    std::string bytes;
    for (const std::string& name : names) {
        bytes += scrambleText(name);
        bytes += "\r\n";
    }
    const std::string temporary = path + ".new";
    File file(temporary, faults);
    bool failed = !file.open(File::Mode::CreateTruncate);
    failed = failed || !file.writeAt(0, bytes.data(), bytes.size());
    failed = failed || !file.sync();
    if (failed) {
        notices.hideBusy();
        notices.warning("Blad zapisu/odczytu ! ");
    }
    try {
        file.close();
    } catch (const IoError&) {
        std::remove(temporary.c_str());
        throw;
    }
    if (failed) {
        std::remove(temporary.c_str());
        return false;
    }
    FaultPlan none;
    if ((faults ? faults : &none)->nextStepFails() || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        notices.hideBusy();
        notices.warning("Blad zapisu/odczytu ! ");
        return false;
    }
    syncFolderOf(path);
    return true;
}

} // namespace baza
