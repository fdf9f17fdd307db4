/*
 * Turns plain values into a scrambled fixed-width record and back, pairing the two sides field by
 * field through valueOf.
 */
#include "records.h"

#include "field_table.h"

namespace baza {

RequestRecord buildRecord(const RecordValues& values, std::string_view numberText)
{
    RequestRecord record;
    forEachField(record, [&](Field field, auto& text) {
        const std::string* value = valueOf(values, field);
        // A null value marks a field that values has no text for, the number, so numberText fills
        // it.
        storeField(text, value ? std::string_view(*value) : numberText);
    });
    return record;
}

RecordValues recordValues(const RequestRecord& record)
{
    RecordValues values;
    forEachField(record, [&](Field field, const auto& text) {
        if (std::string* value = valueOf(values, field))
            *value = fieldText(text);
    });
    return values;
}

} // namespace baza
