/*
 * Scrambles texts by byte position and builds the table of masks once, on first use.
 */
#include "short_text.h"

namespace baza {

const PositionMasks& positionMasks()
{
    static const PositionMasks table = [] {
        PositionMasks result{};
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] = maskAt(i + 1);
        return result;
    }();
    return table;
}

std::string scrambleText(std::string_view text)
{
    std::string result(text);
    // Positions count from 1, so "AB" becomes "TI": 0x41 ^ 0x15, then 0x42 ^ 0x0B.
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<char>(static_cast<std::uint8_t>(result[i]) ^ maskAt(i + 1));
    return result;
}

} // namespace baza
