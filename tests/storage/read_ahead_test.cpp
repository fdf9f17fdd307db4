#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>
#include <string>

#include "storage/read_ahead.h"
#include "storage/records.h"

using namespace baza;

namespace {

// Each chunk's records carry the chunk's number in their first byte.
bool fillChunk(std::uint64_t chunk, RequestRecord* into, std::size_t records)
{
    for (std::size_t i = 0; i < records; ++i)
        into[i].firstName.chars[0] = static_cast<char>('A' + chunk);
    return true;
}

} // namespace

TEST(ReadAhead, ChunksComeInOrderNeverMoreThanOneAheadAndAFailedReadIsSaid)
{
    std::atomic<std::uint64_t> reads{0};
    // The chunk last asked for: the walk is done with those before it.
    std::atomic<std::uint64_t> asked{0};
    std::atomic<bool> tooFarAhead{false};
    ReadAhead ahead(3, 8, [&](std::uint64_t chunk, RequestRecord* into) {
        // The chunk being handled and the one after it are the only ones in the buffers.
        if (chunk > asked + 1)
            tooFarAhead = true;
        ++reads;
        return chunk != 5 && fillChunk(chunk, into, 3);
    });
    for (std::uint64_t chunk = 0; chunk < 8; ++chunk) {
        asked = chunk;
        const RequestRecord* got = ahead.next();
        if (chunk == 5) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        ASSERT_NE(got, nullptr) << chunk;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(got[i].firstName.chars[0], static_cast<char>('A' + chunk)) << chunk;
    }
    EXPECT_EQ(reads, 8u);
    EXPECT_FALSE(tooFarAhead);
}

TEST(ReadAhead, WhatAReadRaisesComesAtItsChunkAndAnEarlyEndStopsTheReading)
{
    {
        ReadAhead ahead(2, 6, [&](std::uint64_t chunk, RequestRecord* into) {
            if (chunk == 2)
                throw std::runtime_error("odczyt");
            return fillChunk(chunk, into, 2);
        });
        EXPECT_EQ(ahead.next()[0].firstName.chars[0], 'A');
        EXPECT_EQ(ahead.next()[0].firstName.chars[0], 'B');
        EXPECT_THROW(ahead.next(), std::runtime_error);
    }
    // A walk that ends after its first chunk (a handler raised): the reader stops, nothing waits for ever.
    std::atomic<std::uint64_t> reads{0};
    {
        ReadAhead ahead(2, 1000, [&](std::uint64_t chunk, RequestRecord* into) {
            ++reads;
            return fillChunk(chunk, into, 2);
        });
        EXPECT_NE(ahead.next(), nullptr);
    }
    EXPECT_LE(reads, 2u);
}
