// The list's quick filter: what the clerk typed, split into words, each compared with the stored texts of a row
// ignoring letter case and Polish letters ("lukasik" finds ŁUKASIK-ŹREBIEC).
#pragma once

#include <QString>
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
    static std::size_t fold(std::string_view stored, char* out);

private:
    QString m_typed;
    // Each word folded: in the stored code page, lower case, letters without their Polish marks.
    std::vector<std::string> m_words;
};
