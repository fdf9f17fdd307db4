// The list's quick filter: what the clerk typed, split into words, each compared with the stored texts of a row
// ignoring letter case and Polish letters ("lukasik" finds ŁUKASIK-ŹREBIEC).
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QuickFilter
{
public:
    QuickFilter() = default;
    explicit QuickFilter(const QString& typed);

    // No word typed: every row shows.
    bool empty() const { return m_words.empty(); }
    // Whether every row this filter shows is also shown by earlier (it was typed on from earlier's text).
    bool narrows(const QuickFilter& earlier) const;
    // Whether every word stands in one of the fields, each given as its stored (scrambled) bytes.
    bool matches(std::initializer_list<std::string_view> storedFields) const;
    // The same over texts already folded one after another, each ended by a zero byte (so that no word is found
    // across two fields).
    bool matchesFolded(std::string_view folded) const;
    // Writes the plain text of a field's stored bytes folded as the words are (lower case, no marks) to out, which
    // has room for them; returns how many bytes it wrote.
    static std::size_t fold(std::string_view stored, char* out) { return fold(foldTables(), stored, out); }

    // The same with the tables that it reads fetched once, for the many fields of a list: the fold of each stored
    // byte at each position of a field, which takes the scrambling's mask off too (the masks repeat every six
    // bytes).
    using FoldTables = std::array<std::array<char, 256>, 6>;
    static const FoldTables& foldTables();
    static std::size_t fold(const FoldTables& t, std::string_view stored, char* out)
    {
        const auto* in = reinterpret_cast<const unsigned char*>(stored.data());
        const std::size_t size = stored.size();
        std::size_t i = 0;
        for (; i + 6 <= size; i += 6) {
            out[i] = t[0][in[i]];
            out[i + 1] = t[1][in[i + 1]];
            out[i + 2] = t[2][in[i + 2]];
            out[i + 3] = t[3][in[i + 3]];
            out[i + 4] = t[4][in[i + 4]];
            out[i + 5] = t[5][in[i + 5]];
        }
        for (; i < size; ++i)
            out[i] = t[i % 6][in[i]];
        return size;
    }

    // Field by field: the words, as bits of missing (word i is bit i), found in one folded field are taken off
    // missing; whether none is missing any more. For filters of at most maxWordsByBits words.
    static constexpr std::size_t maxWordsByBits = 64;
    std::size_t wordCount() const { return m_words.size(); }
    std::uint64_t allWords() const
    {
        return m_words.size() >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << m_words.size()) - 1;
    }
    bool findWords(std::string_view folded, std::uint64_t& missing) const;

private:
    QString m_typed;
    // Each word folded: in the stored code page, lower case, letters without their Polish marks.
    std::vector<std::string> m_words;
};
