/*
 * Checks how short texts are scrambled and kept in fixed-size fields. The first tests take
 * scrambleText alone: its mask order, the size of the masks and that a second pass undoes the
 * first. The others store into ShortText fields of several capacities and read back, covering
 * cutting, zero filling, a length byte out of range and comparison in scrambled form.
 */
#include <gtest/gtest.h>

#include "storage/short_text.h"

using namespace baza;

TEST(ScrambleText, MasksRunBACABABAC)
{
    // A zero byte comes out as its mask, so the result shows the mask order directly. Eighteen
    // positions cover the six-step order B A C A B A three times.
    const std::string zeros(18, '\0');
    const std::string scrambled = scrambleText(zeros);
    const std::uint8_t expected[] = {maskB, maskA, maskC, maskA, maskB, maskA, maskB, maskA, maskC,
                                     maskA, maskB, maskA, maskB, maskA, maskC, maskA, maskB, maskA};
    ASSERT_EQ(scrambled.size(), 18u);
    for (std::size_t i = 0; i < 18; ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(scrambled[i]), expected[i]) << "position " << i + 1;
}

TEST(ScrambleText, MasksAreDistinctAndBelow32)
{
    EXPECT_LT(maskA, 32);
    EXPECT_LT(maskB, 32);
    EXPECT_LT(maskC, 32);
    EXPECT_NE(maskA, maskB);
    EXPECT_NE(maskA, maskC);
    EXPECT_NE(maskB, maskC);
}

TEST(ScrambleText, IsItsOwnInverseAndKeepsEveryByteInItsBlock)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(scrambleText(scrambleText(all)), all);
    EXPECT_EQ(scrambleText(""), "");

    // Masks below 32 change only the low five bits: 'A' (65) stays within 64 to 95. Text without
    // control characters therefore never gains one.
    std::string printable = all.substr(32);
    const std::string scrambled = scrambleText(printable);
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        const auto before = static_cast<std::uint8_t>(printable[i]);
        const auto after = static_cast<std::uint8_t>(scrambled[i]);
        EXPECT_EQ(before / 32, after / 32) << "byte " << int(before);
        EXPECT_GE(after, 32);
    }
}

TEST(ShortText, StoreCutsToCapacityAndZeroesTheRest)
{
    ShortText<20> field;
    // Filled with a visible character first, so that bytes a store leaves untouched would show up
    // in the loop below.
    std::memset(field.chars, 'x', sizeof field.chars);
    storeField(field, "ABCDEFGHIJKLMNOPQRSTUVWXY"); // 25 characters
    EXPECT_EQ(field.length, 20);
    EXPECT_EQ(fieldText(field), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(field.stored(), scrambleText("ABCDEFGHIJKLMNOPQRST"));

    storeField(field, "AB");
    EXPECT_EQ(field.length, 2);
    EXPECT_EQ(fieldText(field), "AB");
    for (std::size_t i = 2; i < 20; ++i)
        EXPECT_EQ(field.chars[i], 0) << "byte after the text at " << i;

    storeField(field, "");
    EXPECT_EQ(field.length, 0);
    EXPECT_EQ(fieldText(field), "");
}

TEST(ShortText, ExactCapacityKeepsAllOnePastLosesTheLast)
{
    ShortText<2> klass;
    storeField(klass, "IA");
    EXPECT_EQ(fieldText(klass), "IA");
    storeField(klass, "III");
    EXPECT_EQ(klass.length, 2);
    EXPECT_EQ(fieldText(klass), "II");
}

TEST(ShortText, DamagedLengthIsReadAsCapacity)
{
    ShortText<5> field;
    storePlain(field, "korve");
    // The length byte can hold more than the 5 characters there are; size() must limit it, or
    // reading would run past the field.
    field.length = 200;
    EXPECT_EQ(field.size(), 5u);
    EXPECT_EQ(plainText(field), "korve");
}

TEST(ShortText, ComparisonIsExact)
{
    ShortText<20> field;
    storeField(field, "KOWALSKI");
    const struct
    {
        const char* text;
        bool equal;
    } cases[] = {{"KOWALSKI", true},  {"KOWALSKA", false},  {"KOWALSK", false},
                 {"kowalski", false}, {"KOWALSKI ", false}, {"", false}};
    // The text sought is scrambled too, as the comparison is made on stored bytes.
    for (const auto& c : cases)
        EXPECT_EQ(storedEquals(field, scrambleText(c.text)), c.equal) << c.text;

    // The field keeps 20 of the 21 letters, but the text sought is not cut to match, so only the
    // 20-letter one is equal.
    storeField(field, std::string(21, 'A'));
    EXPECT_FALSE(storedEquals(field, scrambleText(std::string(21, 'A'))));
    EXPECT_TRUE(storedEquals(field, scrambleText(std::string(20, 'A'))));
}
