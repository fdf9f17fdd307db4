#include "register/quick_filter.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/text_codec.h"
#include "storage/short_text.h"

namespace {

// Every byte of the stored code page as the filter compares it: lower case, a letter with a Polish (or other)
// mark as its plain letter. Made once from the code page itself.
const std::array<char, 256>& foldTable()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> folded{};
        for (int byte = 0; byte < 256; ++byte) {
            folded[static_cast<std::size_t>(byte)] = static_cast<char>(byte);
            const QString shown = platform::fromStored(std::string(1, static_cast<char>(byte)));
            if (shown.size() != 1)
                continue;
            QString plain = shown.normalized(QString::NormalizationForm_D).left(1).toLower();
            // The one Polish letter that no mark takes apart.
            if (plain == QStringLiteral("ł"))
                plain = QStringLiteral("l");
            const std::string stored = platform::toStored(plain);
            if (stored.size() == 1)
                folded[static_cast<std::size_t>(byte)] = stored[0];
        }
        return folded;
    }();
    return table;
}

} // namespace

std::size_t QuickFilter::fold(std::string_view stored, char* out)
{
    // The fold of each stored byte at each position of a field, which takes the scrambling's mask off too (the masks
    // repeat every six bytes).
    using FoldTables = std::array<std::array<char, 256>, 6>;
    static const FoldTables tables = [] {
        FoldTables made{};
        const std::array<char, 256>& folding = foldTable();
        for (std::size_t at = 0; at < 6; ++at)
            for (std::size_t byte = 0; byte < 256; ++byte)
                made[at][byte] = folding[byte ^ baza::maskAt(at + 1)];
        return made;
    }();
    const auto* in = reinterpret_cast<const unsigned char*>(stored.data());
    const std::size_t size = stored.size();
    std::size_t i = 0;
    for (; i + 6 <= size; i += 6) {
        out[i] = tables[0][in[i]];
        out[i + 1] = tables[1][in[i + 1]];
        out[i + 2] = tables[2][in[i + 2]];
        out[i + 3] = tables[3][in[i + 3]];
        out[i + 4] = tables[4][in[i + 4]];
        out[i + 5] = tables[5][in[i + 5]];
    }
    for (; i < size; ++i)
        out[i] = tables[i % 6][in[i]];
    return size;
}

QuickFilter::QuickFilter()
    : m_tables{&baza::positionMasks(), &foldTable()}
{
}

QuickFilter::QuickFilter(const QString& typed)
    : QuickFilter()
{
    m_typed = typed.simplified();
    const std::array<char, 256>& fold = foldTable();
    for (const QString& word : m_typed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        std::string folded = platform::toStored(word);
        for (char& c : folded)
            c = fold[static_cast<std::uint8_t>(c)];
        m_words.push_back(std::move(folded));
    }
}

bool QuickFilter::narrows(const QuickFilter& earlier) const
{
    // More typed after the same text: each earlier word is part of a word now, and every earlier word is still
    // there.
    return !earlier.empty() && m_typed.startsWith(earlier.m_typed);
}

bool QuickFilter::matches(std::initializer_list<std::string_view> storedFields) const
{
    // The fields' plain texts folded one after another, each ended by a byte no word holds, so that no word is
    // found across two fields.
    std::array<char, 1024> buffer;
    std::size_t length = 0;
    for (const std::string_view stored : storedFields) {
        length += fold(stored.substr(0, buffer.size() - 1 - length), buffer.data() + length);
        buffer[length++] = '\0';
    }
    return matchesFolded(std::string_view(buffer.data(), length));
}

#ifdef __SSE2__

namespace {

// Folds sixteen stored bytes, those of the positions from at of their text, to out: unscrambled, A to Z made lower
// case, and each byte above ASCII (most are letters with marks, seldom many) of the first `counted` through the fold's
// table.
void foldBlock(const QuickFilter::Tables& tables, __m128i bytes, std::size_t at, std::size_t counted, char* out)
{
    bytes = _mm_xor_si128(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.masks->data() + at)));
    const __m128i upper =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('Z' + 1)));
    bytes = _mm_add_epi8(bytes, _mm_and_si128(upper, _mm_set1_epi8('a' - 'A')));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    auto above = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    if (counted < 16)
        above &= (1u << counted) - 1;
    for (; above != 0; above &= above - 1) {
        char& byte = out[std::countr_zero(above)];
        byte = (*tables.folding)[static_cast<std::uint8_t>(byte)];
    }
}

__m128i load(const char* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

} // namespace

#endif

std::size_t QuickFilter::foldBlocks(std::string_view stored, char* out, const char* readable) const
{
    const std::size_t size = std::min(stored.size(), baza::longestText);
#ifdef __SSE2__
    const char* text = stored.data();
    std::size_t i = 0;
    for (; i < size && (i + 16 <= size || (readable != nullptr && text + i + 16 <= readable)); i += 16)
        foldBlock(m_tables, load(text + i), i, size - i, out + i);
    if (i < size) {
        if (size >= 16) {
            // The text's last sixteen bytes, some of them folded already.
            foldBlock(m_tables, load(text + size - 16), size - 16, 16, out + size - 16);
        } else {
            // A short text with nothing to read after it.
            alignas(16) char last[16] = {};
            std::memcpy(last, text, size);
            foldBlock(m_tables, _mm_load_si128(reinterpret_cast<const __m128i*>(last)), 0, size, out);
        }
    }
    return size;
#else
    (void)readable;
    return fold(stored.substr(0, size), out);
#endif
}

namespace {

// Whether word stands in a short text that is followed by QuickFilter::readPastText readable bytes.
bool holds(std::string_view text, std::string_view word)
{
    if (word.empty())
        return true;
    if (word.size() > text.size())
        return false;
    const std::size_t last = text.size() - word.size();
#ifdef __SSE2__
    // Sixteen places at once: those where the word's first and last bytes stand, each then compared whole.
    const __m128i first = _mm_set1_epi8(word.front());
    const __m128i end = _mm_set1_epi8(word.back());
    for (std::size_t i = 0; i <= last; i += 16) {
        const __m128i firsts =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)), first);
        const __m128i ends =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + word.size() - 1)), end);
        auto places = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(firsts, ends)));
        // Only places where the word ends inside the text.
        if (last - i < 15)
            places &= (2u << (last - i)) - 1;
        for (; places != 0; places &= places - 1) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(places));
            if (word.size() <= 2 || std::memcmp(text.data() + at + 1, word.data() + 1, word.size() - 2) == 0)
                return true;
        }
    }
    return false;
#else
    // A plain loop, which for the few bytes of a field costs less than the library search's calls.
    const char first = word.front();
    for (std::size_t i = 0; i <= last; ++i) {
        if (text[i] != first)
            continue;
        std::size_t k = 1;
        while (k < word.size() && text[i + k] == word[k])
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
#endif
}

} // namespace

bool QuickFilter::findWords(std::string_view folded, std::uint64_t& missing) const
{
    for (std::uint64_t left = missing; left != 0; left &= left - 1) {
        const int word = std::countr_zero(left);
        if (holds(folded, m_words[static_cast<std::size_t>(word)]))
            missing &= ~(std::uint64_t(1) << word);
    }
    return missing == 0;
}

bool QuickFilter::matchesFolded(std::string_view folded) const
{
    return std::all_of(m_words.begin(), m_words.end(),
                       [&](const std::string& word) { return folded.find(word) != std::string_view::npos; });
}
