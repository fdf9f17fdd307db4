#include "register/quick_filter.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <bit>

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

const QuickFilter::FoldTables& QuickFilter::foldTables()
{
    static const FoldTables tables = [] {
        FoldTables made{};
        const std::array<char, 256>& fold = foldTable();
        for (std::size_t at = 0; at < 6; ++at)
            for (std::size_t byte = 0; byte < 256; ++byte)
                made[at][byte] = fold[byte ^ baza::maskAt(at + 1)];
        return made;
    }();
    return tables;
}

QuickFilter::QuickFilter(const QString& typed)
    : m_typed(typed.simplified())
{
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

namespace {

// Whether word stands in a short text: a plain loop, which for the few bytes of a field costs less than the library
// search's calls.
bool holds(std::string_view text, std::string_view word)
{
    if (word.empty())
        return true;
    if (word.size() > text.size())
        return false;
    const char first = word.front();
    const std::size_t last = text.size() - word.size();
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
