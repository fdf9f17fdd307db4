#include "baselines.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <array>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/text_codec.h"
#include "storage/records.h"

namespace bench {

std::string readWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    struct stat info
    {
    };
    ::fstat(fd, &info);
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    const ssize_t got = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (got != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("short read of " + path);
    return bytes;
}

std::size_t refillBaseline(const std::string& path)
{
    const std::string bytes = readWholeFile(path);
    const std::size_t count = (bytes.size() - baza::headerSize) / baza::recordSize;
    const auto* records = reinterpret_cast<const baza::RequestRecord*>(bytes.data() + baza::headerSize);
    using Row = std::array<QString, 5>;
    std::vector<Row> rows;
    rows.reserve(count);
    QCollator collator{QLocale()};
    std::vector<QCollatorSortKey> keys;
    keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const baza::RequestRecord& r = records[i];
        rows.push_back(
            {platform::fromStored(baza::fieldText(r.firstName)), platform::fromStored(baza::fieldText(r.lastName)),
             platform::fromStored(baza::fieldText(r.birthDate)), platform::fromStored(baza::fieldText(r.school)),
             platform::fromStored(baza::fieldText(r.number))});
        keys.push_back(collator.sortKey(rows.back()[0]));
    }
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    return order.size();
}

std::size_t searchBaseline(const std::string& path, const std::string& plainSurname)
{
    const std::string bytes = readWholeFile(path);
    const std::size_t count = (bytes.size() - baza::headerSize) / baza::recordSize;
    const auto* records = reinterpret_cast<const baza::RequestRecord*>(bytes.data() + baza::headerSize);
    const std::string scrambled = baza::scrambleText(plainSurname);
    std::size_t found = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (baza::storedEquals(records[i].lastName, scrambled))
            ++found;
    return found;
}

} // namespace bench
