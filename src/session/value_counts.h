// How often each value of a free-text field is used, and the values as the clerk means them.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace session {

struct CountRow
{
    QString label;
    int count = 0;
    bool operator==(const CountRow&) const = default;
};

// Counts kept by the stored (scrambled) bytes while a walk goes: a full file holds few distinct texts, so only those
// are unscrambled and converted, once, after the walk. Texts that differ only in letter case and surrounding spaces
// are one value, named by its most frequent spelling.
class ValueCounts
{
public:
    void add(std::string_view stored, int times = 1);
    bool empty() const { return m_counts.empty(); }
    // Each value once, the largest count first, equal counts in the Polish order; texts of spaces only (or none) are
    // one value named emptyLabel.
    std::vector<CountRow> grouped(const QString& emptyLabel) const;
    // The values that the texts name, most frequent first, without the empty one.
    QStringList values() const;

private:
    struct StoredHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view stored) const { return std::hash<std::string_view>{}(stored); }
    };
    std::unordered_map<std::string, int, StoredHash, std::equal_to<>> m_counts;
};

} // namespace session
