// How the operations walk the records of the database, and how they know a record by its key.
#pragma once

#include <algorithm>
#include <optional>
#include <system_error>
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

// Walks every whole record in file order, a chunk at a time; a large file's next chunk is read while the records
// of one are handled. A trailing partial record counts as a failed read and is never handed over; a chunk whose
// read fails is skipped, so no record is made of bytes the file did not give. Whole: every whole record was read
// (failed still tells of a partial last record); Part: a chunk was lost; Nothing: the file's size is unknown.
template <typename Handle> Walked walkRecords(File& file, bool& failed, Handle&& handle)
{
    const std::int64_t size = file.size();
    if (size < 0) {
        failed = true;
        return Walked::Nothing;
    }
    if (static_cast<std::uint64_t>(size) <= headerSize)
        return Walked::Whole;
    const std::uint64_t whole = wholeRecords(size);
    if ((static_cast<std::uint64_t>(size) - headerSize) % recordSize != 0)
        failed = true;
    const std::uint64_t chunks = (whole + chunkRecords - 1) / chunkRecords;
    const auto recordsOf = [&](std::uint64_t chunk) {
        return static_cast<std::size_t>(std::min<std::uint64_t>(chunkRecords, whole - chunk * chunkRecords));
    };
    const auto read = [&](std::uint64_t chunk, RequestRecord* into) {
        return file.readAt(recordOffset(chunk * chunkRecords), into, recordsOf(chunk) * recordSize);
    };
    bool complete = true;
    const auto handOver = [&](std::uint64_t chunk, const RequestRecord* records) {
        if (!records) {
            failed = true;
            complete = false;
            return;
        }
        const std::size_t count = recordsOf(chunk);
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
        std::vector<RequestRecord> buffer(recordsOf(0));
        for (std::uint64_t chunk = 0; chunk < chunks; ++chunk)
            handOver(chunk, read(chunk, buffer.data()) ? buffer.data() : nullptr);
    }
    return complete ? Walked::Whole : Walked::Part;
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
