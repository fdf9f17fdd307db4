// The fourteen fields of an application record, described once: which field it is, the identifier code and files
// call it by, where it lies in the record and how many characters it keeps. The capacities are those of the
// members of RequestRecord; every list of the fields elsewhere is made from this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "records.h"
#include "short_text.h"

namespace baza {

// In the record's order.
enum class Field : std::uint8_t {
    FirstName,
    LastName,
    Applicant,
    BirthDate,
    School,
    SchoolClass,
    ReceivedDate,
    ExamReason,
    Decision,
    Number,
    Status,
    District,
    Attachments,
    Remarks,
};

inline constexpr std::size_t fieldCount = 14;

constexpr std::size_t indexOf(Field field)
{
    return static_cast<std::size_t>(field);
}

namespace field_table {

// One field of the table: its member of RequestRecord and its identifier.
template <auto Member> struct Entry
{
    using Text = std::remove_cvref_t<decltype(std::declval<RequestRecord&>().*Member)>;
    static constexpr auto member = Member;
    Field field;
    std::string_view id;
};

// The one list of the fields, in the record's order.
inline constexpr std::tuple entries{
    Entry<&RequestRecord::firstName>{Field::FirstName, "firstName"},
    Entry<&RequestRecord::lastName>{Field::LastName, "lastName"},
    Entry<&RequestRecord::applicant>{Field::Applicant, "applicant"},
    Entry<&RequestRecord::birthDate>{Field::BirthDate, "birthDate"},
    Entry<&RequestRecord::school>{Field::School, "school"},
    Entry<&RequestRecord::schoolClass>{Field::SchoolClass, "schoolClass"},
    Entry<&RequestRecord::receivedDate>{Field::ReceivedDate, "receivedDate"},
    Entry<&RequestRecord::examReason>{Field::ExamReason, "examReason"},
    Entry<&RequestRecord::decision>{Field::Decision, "decision"},
    Entry<&RequestRecord::number>{Field::Number, "number"},
    Entry<&RequestRecord::status>{Field::Status, "status"},
    Entry<&RequestRecord::district>{Field::District, "district"},
    Entry<&RequestRecord::attachments>{Field::Attachments, "attachments"},
    Entry<&RequestRecord::remarks>{Field::Remarks, "remarks"},
};
static_assert(std::tuple_size_v<std::remove_cv_t<decltype(entries)>> == fieldCount);

template <Field F>
using EntryOf = std::remove_cvref_t<std::tuple_element_t<indexOf(F), std::remove_cv_t<decltype(entries)>>>;

} // namespace field_table

struct FieldInfo
{
    Field field;
    // The field's name in code and in files that name fields ("firstName"): ASCII, one word.
    std::string_view id;
    // Where its length byte stands, from the record's start.
    std::size_t offset;
    // The most characters it keeps.
    std::size_t capacity;
};

// Every field in the record's order, each one after the bytes of the one before: the record has no padding.
inline constexpr std::array<FieldInfo, fieldCount> fieldTable = [] {
    std::array<FieldInfo, fieldCount> table{};
    std::size_t index = 0;
    std::size_t offset = 0;
    std::apply(
        [&](const auto&... entry) {
            const auto add = [&]<typename E>(const E& e) {
                table[index++] = FieldInfo{e.field, e.id, offset, E::Text::capacity};
                offset += sizeof(typename E::Text);
            };
            (add(entry), ...);
        },
        field_table::entries);
    return table;
}();

constexpr const FieldInfo& fieldInfo(Field field)
{
    return fieldTable[indexOf(field)];
}

constexpr std::size_t capacityOf(Field field)
{
    return fieldInfo(field).capacity;
}

constexpr bool fieldsInTheirOrder()
{
    for (std::size_t i = 0; i < fieldCount; ++i)
        if (indexOf(fieldTable[i].field) != i)
            return false;
    return true;
}
static_assert(fieldsInTheirOrder());
static_assert(fieldTable.back().offset + 1 + fieldTable.back().capacity == sizeof(RequestRecord));
static_assert(fieldInfo(Field::School).offset == offsetof(RequestRecord, school));
static_assert(fieldInfo(Field::Number).offset == offsetof(RequestRecord, number));
static_assert(fieldInfo(Field::Remarks).offset == offsetof(RequestRecord, remarks));

// The ShortText type of a field.
template <Field F> using FieldText = typename field_table::EntryOf<F>::Text;

// A field's ShortText, chosen when compiling.
template <Field F> constexpr FieldText<F>& fieldOf(RequestRecord& record)
{
    return record.*field_table::EntryOf<F>::member;
}
template <Field F> constexpr const FieldText<F>& fieldOf(const RequestRecord& record)
{
    return record.*field_table::EntryOf<F>::member;
}

// Calls visit(field, text) with every field's ShortText, in the record's order; record may be const.
template <typename Record, typename Visit> void forEachField(Record& record, Visit&& visit)
{
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (visit(static_cast<Field>(I), fieldOf<static_cast<Field>(I)>(record)), ...);
    }
    (std::make_index_sequence<fieldCount>{});
}

// Calls visit(text) with the ShortText of one field chosen when running; record may be const.
template <typename Record, typename Visit> void visitField(Record& record, Field field, Visit&& visit)
{
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (void)((indexOf(field) == I && (visit(fieldOf<static_cast<Field>(I)>(record)), true)) || ...);
    }
    (std::make_index_sequence<fieldCount>{});
}

// The field's bytes as stored (scrambled).
std::string_view storedOf(const RequestRecord& record, Field field);
// The field's plain text: its stored bytes unscrambled.
std::string textOf(const RequestRecord& record, Field field);
// Stores a plain text, scrambled and cut to the field's capacity.
void storeText(RequestRecord& record, Field field, std::string_view text);

// Where RecordValues keeps a field's text; nullptr for the number, which a save is given apart.
std::string* valueOf(RecordValues& values, Field field);
const std::string* valueOf(const RecordValues& values, Field field);

} // namespace baza
