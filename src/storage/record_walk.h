// How the operations walk the records of the database, and how they know a record by its key.
#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "read_ahead.h"
#include "record_store.h"

namespace baza {

// Records read per system call: a full file is read in a few hundred calls instead of 65,536.
constexpr std::size_t chunkRecords = 512;

inline std::uint64_t wholeRecords(std::int64_t size)
{
    return static_cast<std::uint64_t>(size) <= headerSize
               ? 0
               : (static_cast<std::uint64_t>(size) - headerSize) / recordSize;
}

// Files of fewer chunks are walked without a reading thread: starting and ending one takes about 50 µs, as long as
// reading a chunk, so a short walk gains little or nothing from it.
constexpr std::uint64_t chunksReadAhead = 4;

// The whole records that a walk of the file hands over; nothing when the file's size is unknown. failed is set then,
// and for a trailing partial record, which is never handed over.
inline std::optional<std::uint64_t> recordsToWalk(File& file, bool& failed)
{
    const std::int64_t size = file.size();
    if (size < 0) {
        failed = true;
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(size) > headerSize &&
        (static_cast<std::uint64_t>(size) - headerSize) % recordSize != 0)
        failed = true;
    return wholeRecords(size);
}

inline std::uint64_t chunksOf(std::uint64_t whole)
{
    return (whole + chunkRecords - 1) / chunkRecords;
}

inline std::size_t recordsInChunk(std::uint64_t whole, std::uint64_t chunk)
{
    return static_cast<std::size_t>(std::min<std::uint64_t>(chunkRecords, whole - chunk * chunkRecords));
}

inline bool readChunk(File& file, std::uint64_t whole, std::uint64_t chunk, RequestRecord* into)
{
    return file.readAt(recordOffset(chunk * chunkRecords), into, recordsInChunk(whole, chunk) * recordSize);
}

// Walks the first whole records of the file in file order, a chunk at a time; a large file's next chunk is read
// while the records of one are handled. A chunk whose read fails is skipped (failed is set), so no record is made
// of bytes the file did not give. Whole: every record was read; Part: a chunk was lost.
template <typename Handle> Walked walkChunks(File& file, std::uint64_t whole, bool& failed, Handle&& handle)
{
    const std::uint64_t chunks = chunksOf(whole);
    const auto read = [&](std::uint64_t chunk, RequestRecord* into) { return readChunk(file, whole, chunk, into); };
    bool complete = true;
    const auto handOver = [&](std::uint64_t chunk, const RequestRecord* records) {
        if (!records) {
            failed = true;
            complete = false;
            return;
        }
        const std::size_t count = recordsInChunk(whole, chunk);
        for (std::size_t i = 0; i < count; ++i)
            handle(chunk * chunkRecords + i, records[i]);
    };
    std::optional<ReadAhead> ahead;
    if (chunks >= chunksReadAhead) {
        try {
            ahead.emplace(chunkRecords, chunks, read);
        } catch (const std::system_error&) {
            // No thread to be had: the walk reads its chunks itself.
        }
    }
    if (ahead) {
        // The file is not touched by this thread until the reading thread has ended.
        for (std::uint64_t chunk = 0; chunk < chunks; ++chunk)
            handOver(chunk, ahead->next());
    } else {
        std::vector<RequestRecord> buffer(recordsInChunk(whole, 0));
        for (std::uint64_t chunk = 0; chunk < chunks; ++chunk)
            handOver(chunk, read(chunk, buffer.data()) ? buffer.data() : nullptr);
    }
    return complete ? Walked::Whole : Walked::Part;
}

// Walks every whole record in file order, as walkChunks does. Whole: every whole record was read (failed still
// tells of a partial last record); Part: a chunk was lost; Nothing: the file's size is unknown.
template <typename Handle> Walked walkRecords(File& file, bool& failed, Handle&& handle)
{
    const std::optional<std::uint64_t> whole = recordsToWalk(file, failed);
    if (!whole)
        return Walked::Nothing;
    return walkChunks(file, *whole, failed, handle);
}

// A handler of a walk in halves: handle(half, index, record), half 0 or 1.
template <typename Handle>
inline constexpr bool handlesHalves = std::is_invocable_v<Handle&, int, std::uint64_t, const RequestRecord&>;

// Walks every whole record as walkRecords does, but a file of several chunks in two halves at once, the second on a
// thread of its own: handle(half, index, record) is called from both threads at once, each half's records in file
// order. The two take turns at the file's reads. What either half raises stops both and is raised here once both
// have ended.
template <typename Handle> Walked walkHalves(File& file, bool& failed, Handle&& handle)
{
    const std::optional<std::uint64_t> whole = recordsToWalk(file, failed);
    if (!whole)
        return Walked::Nothing;
    const std::uint64_t chunks = chunksOf(*whole);
    if (chunks < chunksReadAhead)
        return walkChunks(file, *whole, failed,
                          [&](std::uint64_t index, const RequestRecord& record) { handle(0, index, record); });
    std::mutex reading;
    std::atomic<bool> stop = false;
    const auto walkHalf = [&](int half, std::uint64_t from, std::uint64_t to) {
        std::vector<RequestRecord> buffer(chunkRecords);
        bool complete = true;
        for (std::uint64_t chunk = from; chunk < to && !stop.load(std::memory_order_relaxed); ++chunk) {
            bool read = false;
            {
                const std::lock_guard lock(reading);
                read = readChunk(file, *whole, chunk, buffer.data());
            }
            if (!read) {
                complete = false;
                continue;
            }
            const std::size_t count = recordsInChunk(*whole, chunk);
            for (std::size_t i = 0; i < count; ++i)
                handle(half, chunk * chunkRecords + i, buffer[i]);
        }
        return complete;
    };
    struct Half
    {
        bool complete = false;
        std::exception_ptr error;
    };
    const auto run = [&](Half& result, int half, std::uint64_t from, std::uint64_t to) {
        try {
            result.complete = walkHalf(half, from, to);
        } catch (...) {
            result.error = std::current_exception();
            stop = true;
        }
    };
    const std::uint64_t middle = chunks / 2;
    Half first;
    Half second;
    {
        std::optional<std::jthread> thread;
        try {
            thread.emplace([&] { run(second, 1, middle, chunks); });
        } catch (const std::system_error&) {
            // No thread to be had: this one walks the second half after the first.
        }
        run(first, 0, 0, middle);
        if (!thread)
            run(second, 1, middle, chunks);
    }
    for (const Half* half : {&first, &second})
        if (half->error)
            std::rethrow_exception(half->error);
    if (!first.complete || !second.complete) {
        failed = true;
        return Walked::Part;
    }
    return Walked::Whole;
}

struct ScrambledKey
{
    explicit ScrambledKey(const RecordKey& key)
        : firstName(scrambleText(key.firstName))
        , lastName(scrambleText(key.lastName))
        , birthDate(scrambleText(key.birthDate))
        , school(scrambleText(key.school))
    {
    }

    // Of a record or of its summary in memory.
    template <typename Stored> bool matches(const Stored& record) const
    {
        return storedEquals(record.firstName, firstName) && storedEquals(record.lastName, lastName) &&
               storedEquals(record.birthDate, birthDate) && storedEquals(record.school, school);
    }

    std::string firstName, lastName, birthDate, school;
};

// Finds, in one walk, the last record of a person and whether a number is taken.
struct DuplicateScan
{
    DuplicateScan(const RecordKey& key, std::string_view numberText)
        : key(key)
        , number(scrambleText(numberText))
    {
    }

    void operator()(std::uint64_t index, const RequestRecord& record)
    {
        if (key.matches(record))
            result.personIndex = static_cast<long>(index);
        if (storedEquals(record.number, number))
            result.numberTaken = true;
    }

    ScrambledKey key;
    std::string number;
    DuplicateResult result;
};

} // namespace baza
