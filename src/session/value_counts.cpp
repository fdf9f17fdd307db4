#include "session/value_counts.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <map>

#include "platform/text_codec.h"
#include "storage/short_text.h"

namespace session {

void ValueCounts::add(std::string_view stored, int times)
{
    if (const auto known = m_counts.find(stored); known != m_counts.end())
        known->second += times;
    else
        m_counts.emplace(stored, times);
}

std::vector<CountRow> ValueCounts::grouped(const QString& emptyLabel) const
{
    struct Group
    {
        int count = 0;
        // Each spelling of the value with its count: the most frequent names the value.
        std::map<QString, int> spellings;
    };
    // By the text as the clerk means it: no surrounding spaces, letter case folded.
    std::map<QString, Group> groups;
    for (const auto& [stored, count] : m_counts) {
        const QString spelling = platform::fromStored(baza::scrambleText(stored)).trimmed();
        Group& group = groups[spelling.toCaseFolded()];
        group.count += count;
        group.spellings[spelling] += count;
    }
    std::vector<CountRow> rows;
    rows.reserve(groups.size());
    for (const auto& [meant, group] : groups) {
        // Of equally frequent spellings, the first in code order ("Opinia" before "opinia").
        const auto named = std::max_element(group.spellings.begin(), group.spellings.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
        rows.push_back({meant.isEmpty() ? emptyLabel : named->first, group.count});
    }
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    std::stable_sort(rows.begin(), rows.end(), [&](const CountRow& a, const CountRow& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return collator.compare(a.label, b.label) < 0;
    });
    return rows;
}

QStringList ValueCounts::values() const
{
    QStringList values;
    for (const CountRow& row : grouped(QString()))
        if (!row.label.isEmpty())
            values.append(row.label);
    return values;
}

} // namespace session
