#include "session/csv_builder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/text_codec.h"
#include "session/record_fields.h"
#include "storage/short_text.h"

namespace session {

namespace {

// A character that makes its field quoted.
bool isSpecial(char c)
{
    return c == ';' || c == '"' || c == '\r' || c == '\n';
}

// A field that begins or ends with a space is quoted, so that no spreadsheet trims it.
bool spaceAtAnEnd(std::string_view text)
{
    return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

// A byte's UTF-8 form, written as four bytes at once (the size after the three bytes is overwritten by what
// follows), and whether the byte makes its field quoted.
struct Utf8Char
{
    char bytes[3] = {};
    std::uint8_t size = 0;
    bool quoted = false;
};
static_assert(offsetof(Utf8Char, bytes) == 0 && sizeof(Utf8Char) >= 4);

using Utf8Table = std::array<Utf8Char, 256>;

// Each byte's UTF-8 form, taken from the program's own codec once.
const Utf8Table& utf8Table()
{
    static const std::array<Utf8Char, 256> table = [] {
        std::array<Utf8Char, 256> result;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const std::string utf8 = platform::fromStored(std::string_view(&byte, 1)).toStdString();
            Utf8Char& c = result[static_cast<std::size_t>(b)];
            c.size = static_cast<std::uint8_t>(std::min<std::size_t>(utf8.size(), 3));
            std::copy_n(utf8.data(), c.size, c.bytes);
            c.quoted = isSpecial(byte);
        }
        return result;
    }();
    return table;
}

using baza::longestText;
using Masks = baza::PositionMasks;
constexpr std::size_t blockBytes = baza::maskBlockBytes;

// A spreadsheet runs a cell beginning with one of these as a formula (tab and CR start formulas in some of them).
// The characters are ASCII, so the same test holds for Windows-1250 and UTF-8 bytes.
bool startsFormula(std::string_view text)
{
    if (text.empty())
        return false;
    switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

bool needsQuotes(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), isSpecial) || spaceAtAnEnd(text);
}

} // namespace

// A leading apostrophe makes a spreadsheet keep the cell as text; the quotes keep the apostrophe in the field.
void appendCsvField(std::string& out, std::string_view utf8)
{
    const bool formula = startsFormula(utf8);
    if (!formula && !needsQuotes(utf8)) {
        out += utf8;
        return;
    }
    out.push_back('"');
    if (formula)
        out.push_back('\'');
    for (const char c : utf8) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

namespace {

// The UTF-8 of the plain bytes that plainAt(i) gives for i below size, unquoted; special tells whether one of them
// makes the field quoted. Writes up to three bytes past the text, which the room of storedCsvFieldRoom allows.
template <typename PlainAt>
std::size_t writeUnquoted(const Utf8Table& table, char* out, std::size_t size, PlainAt&& plainAt, bool& special)
{
    char* p = out;
    bool quoted = false;
    for (std::size_t i = 0; i < size; ++i) {
        const Utf8Char& c = table[plainAt(i)];
        std::memcpy(p, &c, 4);
        p += c.size;
        quoted = quoted || c.quoted;
    }
    special = quoted;
    return static_cast<std::size_t>(p - out);
}

// Rewrites in place the field that writeUnquoted wrote, quoted when it must be; returns its new size. What the
// spreadsheet sees decides, so a byte that the conversion leaves out cannot hide a formula behind it.
template <typename PlainAt>
std::size_t quoteWhenNeeded(const Utf8Table& table, char* out, std::size_t written, bool special, std::size_t size,
                            PlainAt&& plainAt)
{
    const std::string_view text(out, written);
    const bool formula = startsFormula(text);
    if (!special && !formula && !spaceAtAnEnd(text))
        return written;
    char* p = out;
    *p++ = '"';
    if (formula)
        *p++ = '\'';
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char b = plainAt(i);
        if (b == '"')
            *p++ = '"';
        const Utf8Char& c = table[b];
        std::memcpy(p, c.bytes, 3);
        p += c.size;
    }
    *p++ = '"';
    return static_cast<std::size_t>(p - out);
}

} // namespace

std::size_t writeStoredCsvField(char* out, std::string_view bytes)
{
    const Utf8Table& table = utf8Table();
    const auto plainAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    bool special = false;
    const std::size_t written = writeUnquoted(table, out, bytes.size(), plainAt, special);
    return quoteWhenNeeded(table, out, written, special, bytes.size(), plainAt);
}

namespace {

#ifdef __SSE2__

// Unscrambles the sixteen bytes at i into out and says how many of them, from the first, are plain ASCII without a
// character that quotes the field: those stay the same in UTF-8.
std::size_t plainBlock(const Masks& mask, const char* stored, std::size_t i, char* out)
{
    const __m128i bytes = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + i)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data() + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(';')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
    // The sign bit: a byte above ASCII.
    const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(bytes, special)));
    return stops == 0 ? blockBytes : static_cast<std::size_t>(__builtin_ctz(stops));
}

#endif

// writeUnquoted for a scrambled text: sixteen bytes at a time while they unscramble to plain ASCII (most of a
// register's bytes), each other byte through the table. A block is read only where its sixteen bytes lie before
// readable (the bytes after the text are written to out but not counted); out gets up to sixteen bytes past the
// text.
std::size_t writeUnscrambled(const Utf8Table& table, const Masks& mask, char* out, std::string_view stored,
                             std::size_t size, [[maybe_unused]] const char* readable, bool& special)
{
    char* p = out;
    bool quoted = false;
    std::size_t i = 0;
    while (i < size) {
#ifdef __SSE2__
        if (stored.data() + i + blockBytes <= readable) {
            const std::size_t plain = std::min(plainBlock(mask, stored.data(), i, p), size - i);
            p += plain;
            i += plain;
            if (i == size)
                break;
        }
#endif
        const Utf8Char& c = table[static_cast<unsigned char>(static_cast<unsigned char>(stored[i]) ^ mask[i])];
        std::memcpy(p, &c, 4);
        p += c.size;
        quoted = quoted || c.quoted;
        ++i;
    }
    special = quoted;
    return static_cast<std::size_t>(p - out);
}

} // namespace

std::size_t writeRecordCsvLine(char* out, const baza::RequestRecord& record)
{
    const Utf8Table& table = utf8Table();
    const Masks& mask = baza::positionMasks();
    const char* const recordEnd = reinterpret_cast<const char*>(&record) + sizeof(record);
    char* p = out;
    forEachStoredField(record, [&](std::string_view stored) {
        const std::size_t size = std::min(stored.size(), longestText);
        const auto plainAt = [&](std::size_t i) {
            return static_cast<unsigned char>(static_cast<unsigned char>(stored[i]) ^ mask[i]);
        };
        bool special = false;
        const std::size_t written = writeUnscrambled(table, mask, p, stored, size, recordEnd, special);
        p += quoteWhenNeeded(table, p, written, special, size, plainAt);
        *p++ = ';';
    });
    p[-1] = '\r';
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

void appendStoredCsvField(std::string& out, std::string_view bytes)
{
    const std::size_t start = out.size();
    out.resize(start + storedCsvFieldRoom(bytes.size()));
    out.resize(start + writeStoredCsvField(out.data() + start, bytes));
}

CsvBuilder::CsvBuilder(bool withByteOrderMark)
    : m_out(withByteOrderMark ? byteOrderMark : std::string_view())
{
}

void CsvBuilder::separate()
{
    if (m_rowStarted)
        m_out.push_back(';');
    m_rowStarted = true;
}

void CsvBuilder::addText(const QString& text)
{
    separate();
    appendCsvField(m_out, text.toStdString());
}

void CsvBuilder::addStored(std::string_view bytes)
{
    separate();
    appendStoredCsvField(m_out, bytes);
}

void CsvBuilder::addNumber(long long value)
{
    separate();
    m_out += std::to_string(value);
}

void CsvBuilder::endRow()
{
    m_out += "\r\n";
    m_rowStarted = false;
}

} // namespace session
