// Counted text fields and the scrambling of stored texts.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace baza {

// The three masks are part of the file format: every file written with them can only be read with them.
inline constexpr std::uint8_t maskA = 0x0B;
inline constexpr std::uint8_t maskB = 0x15;
inline constexpr std::uint8_t maskC = 0x1D;

// The mask of 1-based position i: even positions first, then the odd multiples of 3.
constexpr std::uint8_t maskAt(std::size_t position)
{
    if (position % 2 == 0)
        return maskA;
    return position % 3 == 0 ? maskC : maskB;
}

// The longest stored text, and the masks of its positions 1 to 255 in one table, with sixteen more so that the
// masks of a block of sixteen bytes can be read at any position of a text.
inline constexpr std::size_t longestText = 255;
inline constexpr std::size_t maskBlockBytes = 16;
using PositionMasks = std::array<std::uint8_t, longestText + maskBlockBytes>;
const PositionMasks& positionMasks();

// XORs each byte with the mask of its position; applying it twice gives the text back.
std::string scrambleText(std::string_view text);

// One length byte followed by N character bytes; the layout is the file's, so the struct has no padding.
template <std::size_t N> struct ShortText
{
    static_assert(N >= 1 && N <= 255);
    static constexpr std::size_t capacity = N;

    std::uint8_t length = 0;
    char chars[N] = {};

    // A damaged length byte never makes a reader step past the field.
    std::size_t size() const { return std::min<std::size_t>(length, N); }
    std::string_view stored() const { return {chars, size()}; }
};

// Writes already-transformed bytes; the bytes after the text are zeroed so no earlier text survives there.
template <std::size_t N> void setStored(ShortText<N>& field, std::string_view bytes)
{
    const std::size_t kept = std::min(bytes.size(), N);
    std::memset(field.chars, 0, N);
    std::memcpy(field.chars, bytes.data(), kept);
    field.length = static_cast<std::uint8_t>(kept);
}

template <std::size_t N> void storeField(ShortText<N>& field, std::string_view text)
{
    setStored(field, scrambleText(text.substr(0, std::min(text.size(), N))));
}

template <std::size_t N> std::string fieldText(const ShortText<N>& field)
{
    return scrambleText(field.stored());
}

// The header's magic, version and last number are stored without scrambling.
template <std::size_t N> void storePlain(ShortText<N>& field, std::string_view text)
{
    setStored(field, text);
}

template <std::size_t N> std::string plainText(const ShortText<N>& field)
{
    return std::string(field.stored());
}

// Exact comparison of a field with a text that has already been scrambled, so a walk scrambles its
// criteria once instead of unscrambling every field.
template <std::size_t N> bool storedEquals(const ShortText<N>& field, std::string_view scrambled)
{
    return field.stored() == scrambled;
}

} // namespace baza
