/*
 * Hands a file's chunks from a reading thread to the walking thread through two buffers, chunk n
 * in buffer n % 2. The read itself runs without the mutex, which guards the counters by which the
 * threads take turns. run() raises m_chunksRead when a buffer is filled, and next() waits for that
 * and gives back the buffer of the chunk before.
 */
#include "read_ahead.h"

namespace baza {

ReadAhead::ReadAhead(std::size_t chunkRecords, std::uint64_t chunks, Read read)
    : m_read(std::move(read))
    , m_chunks(chunks)
{
    for (std::vector<RequestRecord>& buffer : m_buffers)
        buffer.resize(chunkRecords);
    m_thread = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ReadAhead::run()
{
    for (std::uint64_t chunk = 0; chunk < m_chunks; ++chunk) {
        const std::size_t slot = chunk % 2;
        {
            std::unique_lock lock(m_mutex);
            // Chunk 2 goes over chunk 0 in buffer 0, so it waits until next() asks for chunk 1 and
            // sets m_chunksDone to 1: 2 < 1 + 2.
            m_changed.wait(lock, [&] { return m_stop || chunk < m_chunksDone + 2; });
            if (m_stop)
                return;
        }
        bool ok = false;
        std::exception_ptr error;
        try {
            ok = m_read(chunk, m_buffers[slot].data());
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            m_readOk[slot] = ok;
            m_errors[slot] = error;
            m_chunksRead = chunk + 1;
        }
        m_changed.notify_all();
        // A read that gives false does not end the reading; one that raises does.
        if (error)
            return;
    }
}

const RequestRecord* ReadAhead::next()
{
    const std::uint64_t chunk = m_nextChunk++;
    const std::size_t slot = chunk % 2;
    std::unique_lock lock(m_mutex);
    // Asking for this chunk means that the walk is done with the one before it.
    m_chunksDone = chunk;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_chunksRead > chunk; });
    if (m_errors[slot])
        std::rethrow_exception(m_errors[slot]);
    return m_readOk[slot] ? m_buffers[slot].data() : nullptr;
}

} // namespace baza
