// The rows of a list for the report tests: records at their positions, or texts alone, shown in the order added.
// Like the program's list, it keeps its entries in the order of the file: by position, those without one last.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/text_codec.h"
#include "session/listed_rows.h"

// Rows and entries are numbered apart: a row by when it was added, an entry by its place in
// `m_entries`, which leads back to the row. Records added with positions 1, 3, 4, 0 become rows 0
// to 3, and the entries are rows 3, 0, 1, 2.
class ListedRecords : public session::ListedRows
{
public:
    // Without a position the record is still kept, so that `entryShows` can find the row by its
    // texts.
    void add(const baza::RequestRecord& record, std::optional<std::uint64_t> position)
    {
        using platform::fromStored;
        m_rows.push_back({{fromStored(baza::fieldText(record.firstName)), fromStored(baza::fieldText(record.lastName)),
                           fromStored(baza::fieldText(record.birthDate)), fromStored(baza::fieldText(record.school)),
                           fromStored(baza::fieldText(record.number))},
                          record,
                          position});
        enter();
    }
    void addTexts(const platform::ReportRow& texts)
    {
        m_rows.push_back({texts, std::nullopt, std::nullopt});
        enter();
    }

    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    platform::ReportRow texts(int row) const override { return at(row).texts; }
    std::vector<int> entryRows() const override { return m_entries; }
    std::optional<std::uint64_t> entryPosition(int entry) const override { return entryAt(entry).position; }
    bool entryShows(int entry, const baza::RequestRecord& record) const override
    {
        // Only the five listed fields count, so a record changed in its remarks alone still
        // matches. A row added as texts has no record and matches none.
        const std::optional<baza::RequestRecord>& own = entryAt(entry).record;
        return own && own->firstName.stored() == record.firstName.stored() &&
               own->lastName.stored() == record.lastName.stored() &&
               own->birthDate.stored() == record.birthDate.stored() && own->school.stored() == record.school.stored() &&
               own->number.stored() == record.number.stored();
    }

private:
    struct Row
    {
        platform::ReportRow texts;
        std::optional<baza::RequestRecord> record;
        std::optional<std::uint64_t> position;
    };
    const Row& at(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    const Row& entryAt(int entry) const { return at(m_entries[static_cast<std::size_t>(entry)]); }
    // Takes the last row as the new one, so it must run once after each push_back.
    void enter()
    {
        const int added = static_cast<int>(m_rows.size()) - 1;
        const auto comesAfter = [&](int row) {
            const std::optional<std::uint64_t> a = at(added).position;
            const std::optional<std::uint64_t> b = at(row).position;
            // The new row goes before the first entry for which this holds. Without a position it
            // holds for none, and the row goes last; equal positions stay in the order added.
            return a && (!b || *a < *b);
        };
        m_entries.insert(std::find_if(m_entries.begin(), m_entries.end(), comesAfter), added);
    }

    std::vector<Row> m_rows;
    std::vector<int> m_entries;
};
