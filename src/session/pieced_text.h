// A text kept as pieces in order, over buffers that it owns: a large export is written out piece by piece instead
// of first being joined into one more buffer of its whole size. Kept over one std::string of the whole text: with
// the lines joined into one string, "csv-export 65536" of korvel_report_bench took 165 and 164 ms of processor
// time against 42 and 40 ms with the pieces (two runs each, on a machine under a load of about 3.5).
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace session {

class PiecedText
{
public:
    PiecedText() = default;
    // The whole text as one piece.
    PiecedText(std::string whole) { addOwned(std::move(whole)); }

    // Takes over a text without adding it: pieces added later may point into what this returns.
    std::string_view keep(std::string text)
    {
        m_owned.push_back(std::move(text));
        return m_owned.back();
    }
    // A piece of a kept buffer.
    void add(std::string_view piece)
    {
        m_pieces.push_back(piece);
        m_size += piece.size();
    }
    // A piece with bytes of its own.
    void addOwned(std::string text)
    {
        // A deque keeps its strings where they are as it grows, so the pieces stay valid.
        m_owned.push_back(std::move(text));
        add(m_owned.back());
    }

    std::size_t size() const { return m_size; }
    const std::vector<std::string_view>& pieces() const { return m_pieces; }
    // Hands the text to write in blocks of at most blockSize bytes: small pieces gathered into one buffer that
    // stays in the processor's cache, a piece as large as a block on its own.
    template <typename Write> void forEachBlock(std::size_t blockSize, Write&& write) const
    {
        std::string block;
        block.reserve(std::min(blockSize, m_size));
        for (const std::string_view piece : m_pieces) {
            if (block.size() + piece.size() > blockSize) {
                write(std::string_view(block));
                block.clear();
            }
            if (piece.size() >= blockSize)
                write(piece);
            else
                block += piece;
        }
        if (!block.empty())
            write(std::string_view(block));
    }

    std::string joined() const
    {
        std::string whole;
        whole.reserve(m_size);
        for (const std::string_view piece : m_pieces)
            whole += piece;
        return whole;
    }

private:
    std::deque<std::string> m_owned;
    std::vector<std::string_view> m_pieces;
    std::size_t m_size = 0;
};

} // namespace session
