// Reads the chunks of a walk on a thread of its own, one chunk ahead of the records being handed over, so that
// reading a large file and handling its records overlap on two processors.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "records.h"

namespace baza {

class ReadAhead
{
public:
    // Reads chunk number chunk (chunkRecords records, fewer in the last) into the buffer; false when the read
    // failed. Called on the reading thread, for the chunks in order, never two at once.
    using Read = std::function<bool(std::uint64_t chunk, RequestRecord* into)>;

    ReadAhead(std::size_t chunkRecords, std::uint64_t chunks, Read read);
    // Stops the reading thread after the read it is in, if any.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Waits for the next chunk in order (called once for each chunk) and gives its records, which stay where they
    // are until the next call; nullptr when its read failed. Raises what the read raised.
    const RequestRecord* next();

private:
    void run();

    Read m_read;
    std::uint64_t m_chunks;
    std::array<std::vector<RequestRecord>, 2> m_buffers;
    std::array<bool, 2> m_readOk{};
    // What a read raised; the reading stops there.
    std::array<std::exception_ptr, 2> m_errors;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Chunks read so far, and chunks whose records the walk has finished with: a buffer is read into again only
    // when the walk is done with the chunk that it held.
    std::uint64_t m_chunksRead = 0;
    std::uint64_t m_chunksDone = 0;
    std::uint64_t m_nextChunk = 0;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace baza
