// The rows of a list for the report tests: records at their positions, or texts alone.
#pragma once

#include <optional>
#include <vector>

#include "platform/text_codec.h"
#include "report/listed_rows.h"

class ListedRecords : public report::ListedRows
{
public:
    void add(const baza::RequestRecord& record, std::optional<std::uint64_t> position)
    {
        using platform::fromStored;
        m_rows.push_back({{fromStored(baza::fieldText(record.firstName)), fromStored(baza::fieldText(record.lastName)),
                           fromStored(baza::fieldText(record.birthDate)), fromStored(baza::fieldText(record.school)),
                           fromStored(baza::fieldText(record.number))},
                          record,
                          position});
    }
    void addTexts(const platform::ReportRow& texts) { m_rows.push_back({texts, std::nullopt, std::nullopt}); }

    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    platform::ReportRow texts(int row) const override { return at(row).texts; }
    std::optional<std::uint64_t> position(int row) const override { return at(row).position; }
    bool shows(int row, const baza::RequestRecord& record) const override
    {
        const std::optional<baza::RequestRecord>& own = at(row).record;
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

    std::vector<Row> m_rows;
};
