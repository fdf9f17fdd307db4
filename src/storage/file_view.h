// A read-only mapping of a piece of a database file, so that a walk reads only the bytes of each record that it
// looks at instead of copying every record out of the page cache. A walk maps one piece at a time: a mapped page
// counts as the program's resident memory, and the whole file mapped at once would count all of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace baza {

class FileView
{
public:
    // Whether fd's file lies on a local disk's file system. Only such a file is mapped: a network share reports a
    // failed read of a mapped page as a fatal signal, not as an error, and may not show other PCs' writes in it.
    static bool mappable(int fd);
    // Maps count bytes of the open descriptor fd from offset; nothing when mapping fails (read with pread then).
    static std::optional<FileView> map(int fd, std::uint64_t offset, std::size_t count);

    FileView(FileView&& other) noexcept;
    FileView& operator=(FileView&&) = delete;
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;
    ~FileView();

    // The mapped bytes, starting with the one at the offset asked for.
    const char* data() const { return m_mapping + m_skipped; }

    // Brings every page into memory by reading one byte of each. False when a page cannot be read (a disk error,
    // or the file cut shorter by something that ignores the locks): then the bytes must not be looked at. Once
    // true, they read like memory for as long as the file is not cut.
    bool touch() const;

private:
    FileView(const char* mapping, std::size_t length, std::size_t skipped)
        : m_mapping(mapping)
        , m_length(length)
        , m_skipped(skipped)
    {
    }

    const char* m_mapping;
    std::size_t m_length;
    // A mapping starts at a page's start; these bytes before the offset asked for are not looked at.
    std::size_t m_skipped;
};

} // namespace baza
