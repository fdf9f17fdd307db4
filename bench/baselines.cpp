/*
 * Does the bare file reading, comparing and sorting behind each handler's result, straight on file
 * descriptors. Full scans go through walk, which fills one shared chunk buffer and hands the
 * records to a lambda. compactRefill builds rows, numbered first names and the sorted order in
 * members that keep their memory between calls; add ends with it and login starts with it. Calls
 * on one object must therefore not overlap. Failed opens, short reads and failed writes come out
 * as std::runtime_error.
 */
#include "baselines.h"

#include <QCollatorSortKey>
#include <QStringList>
#include <algorithm>
#include <fcntl.h>
#include <numeric>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text_codec.h"
#include "storage/school_list.h"

namespace bench {

namespace {

constexpr std::size_t chunkRecords = 512;

// Owns one open file. Copying is deleted because two owners would close the same descriptor twice;
// when the constructor throws, the destructor does not run, so close is not called with -1.
class Descriptor
{
public:
    Descriptor(const std::string& path, int flags)
        : m_fd(::open(path.c_str(), flags, 0600))
    {
        if (m_fd < 0)
            throw std::runtime_error("cannot open " + path);
    }
    ~Descriptor() { ::close(m_fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }
    std::uint64_t size() const
    {
        struct stat info
        {
        };
        ::fstat(m_fd, &info);
        return static_cast<std::uint64_t>(info.st_size);
    }

private:
    int m_fd;
};

void readExactly(int fd, void* buffer, std::size_t count, std::uint64_t offset)
{
    // One pread must deliver the whole count: an error and a read cut off by the end of the file
    // both throw. A count of zero passes, so an empty file reads as an empty string.
    if (::pread(fd, buffer, count, static_cast<off_t>(offset)) != static_cast<ssize_t>(count))
        throw std::runtime_error("short read");
}

} // namespace

std::string readWholeFile(const std::string& path)
{
    const Descriptor file(path, O_RDONLY);
    std::string bytes(file.size(), '\0');
    readExactly(file.fd(), bytes.data(), bytes.size(), 0);
    return bytes;
}

void writeWholeFile(const std::string& path, const std::string& bytes)
{
    const Descriptor file(path, O_WRONLY | O_CREAT | O_TRUNC);
    // In pieces of the size stdio writes, as the benchmark's databases were first written: the page cache then
    // holds the file as it held it before, and reading it costs the same. Synced, so that no write-back of it
    // runs under a later measurement.
    constexpr std::size_t piece = 4096;
    // The last piece takes what is left: 5000 bytes go out as 4096 and 904. Empty input writes
    // nothing, but the file is still truncated and synced.
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::size_t size = std::min(piece, bytes.size() - at);
        if (::pwrite(file.fd(), bytes.data() + at, size, static_cast<off_t>(at)) != static_cast<ssize_t>(size))
            throw std::runtime_error("cannot write " + path);
    }
    if (::fsync(file.fd()) != 0)
        throw std::runtime_error("cannot sync " + path);
}

// The collator takes the default locale of this moment, so QLocale::setDefault must run before a
// Floors is built.
Floors::Floors()
    : m_collator(QLocale())
    , m_chunk(chunkRecords)
{
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
    m_rows.reserve(baza::maxRecords);
    m_order.reserve(baza::maxRecords);
}

// Defined here and not in the header, so only this source file can instantiate it. The record
// passed to the handler lives in m_chunk and is overwritten by the next read; a handler must copy
// what it keeps.
template <typename Handle> void Floors::walk(const std::string& path, Handle&& handle)
{
    const Descriptor file(path, O_RDONLY);
    const std::uint64_t size = file.size();
    // The division drops an incomplete record at the end, and a file no longer than its header
    // counts as empty instead of wrapping below zero.
    const std::uint64_t whole = size > baza::headerSize ? (size - baza::headerSize) / baza::recordSize : 0;
    for (std::uint64_t start = 0; start < whole; start += chunkRecords) {
        // With 1000 records the chunks hold 512 and then 488.
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(chunkRecords, whole - start));
        readExactly(file.fd(), m_chunk.data(), count * baza::recordSize, baza::recordOffset(start));
        for (std::size_t i = 0; i < count; ++i)
            handle(start + i, m_chunk[i]);
    }
}

std::size_t Floors::read(const std::string& path)
{
    std::size_t seen = 0;
    walk(path, [&](std::uint64_t, const baza::RequestRecord& record) { seen += record.status.length; });
    return seen;
}

std::size_t Floors::search(const std::string& path, const std::string& plainSurname)
{
    // Scrambling the sought surname once lets the walk compare stored bytes, with no record
    // unscrambled.
    const std::string scrambled = baza::scrambleText(plainSurname);
    std::size_t found = 0;
    walk(path, [&](std::uint64_t, const baza::RequestRecord& record) {
        if (baza::storedEquals(record.lastName, scrambled))
            ++found;
    });
    return found;
}

std::uint32_t Floors::nameId(const baza::FieldText<baza::Field::FirstName>& name)
{
    const auto known = m_nameIds.find(name.stored());
    if (known != m_nameIds.end())
        return known->second;
    // The map's key is a view, so it must point at text that stays in place. A deque's
    // emplace_back moves no string already stored, whereas the chunk buffer is reused.
    const std::string& kept = m_names.emplace_back(name.stored());
    const auto id = static_cast<std::uint32_t>(m_names.size() - 1);
    m_nameIds.emplace(kept, id);
    return id;
}

std::size_t Floors::compactRefill(const std::string& path)
{
    // All three go together: ids index m_names, and the map's views point into it.
    m_rows.clear();
    m_names.clear();
    m_nameIds.clear();
    walk(path, [&](std::uint64_t position, const baza::RequestRecord& r) {
        m_rows.push_back(Row{static_cast<std::uint32_t>(position), nameId(r.firstName), r.lastName, r.birthDate,
                             r.school, r.number});
    });
    std::vector<QCollatorSortKey> keys;
    keys.reserve(m_names.size());
    for (const std::string& name : m_names)
        keys.push_back(m_collator.sortKey(platform::fromStored(baza::scrambleText(name))));
    // byKey lists name ids in collation order and rank is its inverse. For ids 0 ZOFIA, 1 ADAM, 2
    // EWA, byKey is 1, 2, 0 and rank is 2, 0, 1.
    std::vector<std::uint32_t> byKey(m_names.size());
    std::iota(byKey.begin(), byKey.end(), 0u);
    std::sort(byKey.begin(), byKey.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<std::uint32_t> rank(m_names.size());
    for (std::size_t i = 0; i < byKey.size(); ++i)
        rank[byKey[i]] = static_cast<std::uint32_t>(i);
    // A counting sort by rank. Rows of ranks 2, 0, 2, 1 give the counts 0, 1, 1, 2 and, summed,
    // the first places 0, 1, 2, 4; the order becomes rows 1, 3, 0, 2. Rows with the same name keep
    // their file order.
    std::vector<std::uint32_t> starts(m_names.size() + 1, 0);
    for (const Row& row : m_rows)
        ++starts[rank[row.name] + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    m_order.resize(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_order[starts[rank[m_rows[i].name]]++] = static_cast<std::uint32_t>(i);
    return m_order.size();
}

std::size_t Floors::add(const std::string& path, const baza::RequestRecord& record)
{
    bool duplicate = false;
    walk(path, [&](std::uint64_t, const baza::RequestRecord& r) {
        // Either the number alone matches or all four of first name, surname, birth date and
        // school do. The walk has no early exit, so a match still costs a full read.
        duplicate =
            duplicate || r.number.stored() == record.number.stored() ||
            (r.firstName.stored() == record.firstName.stored() && r.lastName.stored() == record.lastName.stored() &&
             r.birthDate.stored() == record.birthDate.stored() && r.school.stored() == record.school.stored());
    });
    // Nothing has been written yet. Adding the same record twice throws here, so the caller must
    // cut the file back between runs.
    if (duplicate)
        throw std::runtime_error("the floor's record is already stored");
    {
        const Descriptor file(path, O_RDWR);
        if (::pwrite(file.fd(), &record, sizeof record, static_cast<off_t>(file.size())) != sizeof record ||
            ::fsync(file.fd()) != 0)
            throw std::runtime_error("the floor's append failed");
    }
    return compactRefill(path);
}

std::size_t Floors::login(const std::string& databasePath, const std::string& schoolListPath)
{
    const std::size_t rows = compactRefill(databasePath);
    QStringList schools;
    for (const std::string& name : baza::parseSchoolList(readWholeFile(schoolListPath)))
        schools.append(platform::fromStored(name));
    QCollator caseless{QLocale()};
    caseless.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    for (const QString& school : schools)
        keys.push_back(caseless.sortKey(school));
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Sorts indices by keys made once per school; names equal but for case keep their order from
    // the list.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    return rows + order.size();
}

baza::RequestRecord Floors::readOne(const std::string& path, std::uint64_t index)
{
    const Descriptor file(path, O_RDONLY);
    baza::RequestRecord record;
    // The index is not compared with the record count; one past the end shows up as a short read
    // and throws.
    readExactly(file.fd(), &record, sizeof record, baza::recordOffset(index));
    return record;
}

} // namespace bench
