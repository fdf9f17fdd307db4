/*
 * Checks that fieldTable, the Field enum and the members of RequestRecord describe the same 952
 * bytes. One group of tests compares the table's offsets, capacities and identifiers with the real
 * members. The others write texts through one way of access, such as storeText, forEachField or
 * buildRecord, and read them back through another, so a field mapped to the wrong place shows up.
 * Most texts are longer than their field on purpose, because storing must cut them to the
 * capacity.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <type_traits>

#include "storage/field_table.h"

using namespace baza;

namespace {

// Distance in bytes from the start of the record; member must point into that same record, or the
// difference means nothing.
std::size_t placeIn(const RequestRecord& record, const void* member)
{
    return static_cast<std::size_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(&record));
}

// A text of n different letters, longer than any field when n is.
std::string letters(std::size_t n, char first)
{
    // Letters wrap from Z to A, so letters(3, 'Y') gives YZA, and a text over 26 long repeats
    // itself. first must be a capital letter.
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text.push_back(static_cast<char>('A' + (first - 'A' + i) % 26));
    return text;
}

} // namespace

TEST(FieldTable, OffsetsAndCapacitiesAreThoseOfTheRecordsMembers)
{
    const RequestRecord record;
    std::size_t visited = 0;
    std::size_t bytes = 0;
    // The callback must take the text by reference: the address of a copy would say nothing about
    // its place in the record.
    forEachField(record, [&](Field field, const auto& text) {
        SCOPED_TRACE(std::string(fieldInfo(field).id));
        EXPECT_EQ(indexOf(field), visited++);
        EXPECT_EQ(fieldInfo(field).offset, placeIn(record, &text));
        EXPECT_EQ(capacityOf(field), std::remove_cvref_t<decltype(text)>::capacity);
        EXPECT_EQ(sizeof text, capacityOf(field) + 1);
        bytes += sizeof text;
    });
    EXPECT_EQ(visited, fieldCount);
    // The fields are the whole record: 952 bytes with nothing between them.
    EXPECT_EQ(bytes, recordSize);
    EXPECT_EQ(sizeof(RequestRecord), 952u);
    // No padding and no overlap: a field starts right after the length byte and the full capacity
    // of the one before, as in 0 + 1 + 20 = 21.
    for (std::size_t i = 1; i < fieldCount; ++i)
        EXPECT_EQ(fieldTable[i].offset, fieldTable[i - 1].offset + 1 + fieldTable[i - 1].capacity) << i;
}

TEST(FieldTable, IdentifiersAreUniqueAsciiWordsStartingLowerCase)
{
    std::set<std::string_view> ids;
    for (const FieldInfo& info : fieldTable) {
        ASSERT_FALSE(info.id.empty());
        EXPECT_TRUE(info.id[0] >= 'a' && info.id[0] <= 'z') << info.id;
        for (const char c : info.id)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << info.id;
        // insert reports false for an identifier already in the set, so a duplicate is named here
        // and not just counted below.
        EXPECT_TRUE(ids.insert(info.id).second) << info.id << " twice";
    }
    EXPECT_EQ(ids.size(), fieldCount);
}

// Each field written by its enum lands on its own bytes of the record, cut to its capacity, and nowhere else.
TEST(FieldTable, StoringAFieldByItsEnumWritesOnlyItsBytes)
{
    for (const FieldInfo& info : fieldTable) {
        SCOPED_TRACE(std::string(info.id));
        RequestRecord record;
        // A known value in each byte makes a stray write visible, also in the unused parts of
        // other fields.
        std::memset(static_cast<void*>(&record), 0x5A, sizeof record);
        const RequestRecord before = record;
        const std::string text = letters(info.capacity + 3, 'C');
        storeText(record, info.field, text);

        const std::string kept = text.substr(0, info.capacity);
        EXPECT_EQ(textOf(record, info.field), kept);
        EXPECT_EQ(storedOf(record, info.field), scrambleText(kept));
        const auto* now = reinterpret_cast<const unsigned char*>(&record);
        const auto* was = reinterpret_cast<const unsigned char*>(&before);
        EXPECT_EQ(now[info.offset], info.capacity);
        for (std::size_t i = 0; i < sizeof record; ++i) {
            // Both ends belong to the field, since its length byte comes before the text: capacity
            // 20 at offset 21 covers bytes 21 to 41.
            if (i < info.offset || i > info.offset + info.capacity) {
                ASSERT_EQ(now[i], was[i]) << "byte " << i;
            }
        }
    }
}

TEST(FieldTable, CompiledAndRunningAccessReadTheSameField)
{
    RequestRecord record;
    // Text lengths grow with the index, so reading a neighbour by mistake gives another text.
    // School has index 4 and gets five letters, while the number, with index 9, gets ten and keeps
    // six.
    forEachField(record, [&](Field field, auto& text) { storeField(text, letters(indexOf(field) + 1, 'A')); });
    EXPECT_EQ(fieldText(fieldOf<Field::School>(record)), "ABCDE");
    EXPECT_EQ(fieldOf<Field::Remarks>(record).stored(), storedOf(record, Field::Remarks));
    static_assert(std::is_same_v<FieldText<Field::SchoolClass>, decltype(RequestRecord::schoolClass)>);
    for (const FieldInfo& info : fieldTable)
        EXPECT_EQ(textOf(record, info.field), letters(indexOf(info.field) + 1, 'A').substr(0, info.capacity))
            << info.id;
}

// A save's thirteen texts and its number each go to their own field, and read back to the same place.
TEST(FieldTable, RecordValuesHaveAPlaceForEveryFieldButTheNumber)
{
    RecordValues values;
    std::set<const std::string*> places;
    for (const FieldInfo& info : fieldTable) {
        // The number is no part of RecordValues and is handed to buildRecord separately, so its
        // pointer is null and must be tested before use.
        std::string* value = valueOf(values, info.field);
        EXPECT_EQ(value == nullptr, info.field == Field::Number) << info.id;
        if (value) {
            // Two fields sharing one string would overwrite each other's text; the set of
            // addresses catches that.
            EXPECT_TRUE(places.insert(value).second) << info.id;
            *value = letters(info.capacity + 1, static_cast<char>('A' + indexOf(info.field)));
        }
    }
    EXPECT_EQ(places.size(), fieldCount - 1);

    // Seven digits for a field of six, so 123456 is what must be read back.
    const std::string number = "1234567";
    const RequestRecord record = buildRecord(values, number);
    for (const FieldInfo& info : fieldTable) {
        const std::string* value = valueOf(values, info.field);
        const std::string expected = (value ? *value : number).substr(0, info.capacity);
        EXPECT_EQ(textOf(record, info.field), expected) << info.id;
    }
    // The values read back are the cut texts, not the longer ones that went in, hence the
    // comparison with the record.
    const RecordValues back = recordValues(record);
    for (const FieldInfo& info : fieldTable) {
        if (const std::string* value = valueOf(back, info.field)) {
            EXPECT_EQ(*value, textOf(record, info.field)) << info.id;
        }
    }
}
