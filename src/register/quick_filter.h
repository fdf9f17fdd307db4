// The list's quick filter: what the clerk typed, split into words, each compared with the stored texts of a row
// ignoring letter case and Polish letters ("lukasik" finds ŁUKASIK-ŹREBIEC).
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/short_text.h"

class QuickFilter
{
public:
    QuickFilter();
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
    static std::size_t fold(std::string_view stored, char* out);

    // fold() for the many fields of a list, sixteen bytes at a time where the processor can: out needs room for the
    // text's size rounded up to sixteen bytes (what it gets past the text is no text). Reads the bytes after stored
    // up to readable (never counting them), none when readable is not given.
    std::size_t foldBlocks(std::string_view stored, char* out, const char* readable = nullptr) const;
    // How many readable bytes findWords needs after a folded text (of any value: they are never matched).
    static constexpr std::size_t readPastText = 16;

    // The words, as bits of missing (word i is bit i), found in a folded text (one field, or several each ended by a
    // zero byte) are taken off missing; whether none is missing any more. The text is followed in memory by
    // readPastText readable bytes. For filters of at most maxWordsByBits words.
    static constexpr std::size_t maxWordsByBits = 64;
    std::size_t wordCount() const { return m_words.size(); }
    std::uint64_t allWords() const
    {
        return m_words.size() >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << m_words.size()) - 1;
    }
    bool findWords(std::string_view folded, std::uint64_t& missing) const;

    // What the fold in blocks reads, fetched once for the many fields of a list.
    struct Tables
    {
        const baza::PositionMasks* masks;
        const std::array<char, 256>* folding;
    };

private:
    Tables m_tables;
    QString m_typed;
    // Each word folded: in the stored code page, lower case, letters without their Polish marks.
    std::vector<std::string> m_words;
};
