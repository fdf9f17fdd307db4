/*
 * Checks which characters the filters let into an edit box and where the caret ends up. Most tests
 * build a bare EditBox, bind one filter to it, put text in and compare what is left. A table
 * covers typing, pasting and setting text, a sweep over single bytes fixes the exact set of each
 * filter, and the last test confirms that the boxes of the add page are bound to theirs. Whether a
 * space or an apostrophe is kept depends on the character before it, so those two are tested in
 * context.
 */
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/add_page.h"
#include "register/input_filters.h"
#include "support/typing.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

// The three ways text gets into a box: keys, the clipboard, and setText called by the program. The
// filter has to hold for all of them.
enum class Action { Type, Paste, Set };

// The filter alone does not settle the result. With a limit of 5, "1234567" ends as "12345"
// although every digit is in the set.
struct BoxKind
{
    Filter filter;
    int maxLength;
    bool upperCase;
};

// The name and class filters accept capitals only, so these boxes need the conversion, and it has
// to come before the filter: a typed "v" is kept as "V", but would be dropped if filtered first.
const BoxKind nameBox{filterName, 20, true};
const BoxKind searchNameBox{filterSearchName, 20, true};
const BoxKind classBox{filterClass, 2, true};
const BoxKind numberBox{filterDigits, 5, false};
const BoxKind searchNumberBox{filterSearchNumber, 5, false};

struct EditCase
{
    const char* what;
    BoxKind kind;
    QString before;
    int caret;
    Action action;
    QString input;
    QString after;
    int caretAfter;
};

void act(QLineEdit& box, Action action, const QString& input)
{
    switch (action) {
    case Action::Type:
        typeText(&box, input);
        break;
    case Action::Paste:
        // A paste overwrites the application's clipboard and does not restore it.
        QApplication::clipboard()->setText(input);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Action::Set:
        box.setText(input);
        break;
    }
}

} // namespace

TEST(InputFilters, EditsKeepTheSetAndTheCaretBetweenTheSameCharacters)
{
    // In the first case "1X" pasted at 2 gives "AB1XCD" with the caret at 4. Dropping the 1, which
    // stands before the caret, moves it back to 3, still between X and C. In "marks pasted before
    // the caret" the space, the apostrophe and the 1 have no letter before them and go, while the
    // last space follows X and stays, giving "X AB" and 2.
    const EditCase cases[] = {
        {"paste before the caret", nameBox, "ABCD", 2, Action::Paste, "1X", "ABXCD", 3},
        {"hyphenated name pasted", nameBox, "", 0, Action::Paste, "JAN-MARIA", "JAN-MARIA", 9},
        {"v typed at the end", nameBox, "AB", 2, Action::Type, "v", "ABV", 3},
        {"v typed in the middle", nameBox, "AB", 1, Action::Type, "v", "AVB", 2},
        {"digit typed in the middle", nameBox, "AB", 1, Action::Type, "7", "AB", 1},
        {"k typed", nameBox, "", 0, Action::Type, "k", "K", 1},
        {"Polish l typed", nameBox, "", 0, Action::Type, QStringLiteral("ł"), QStringLiteral("Ł"), 1},
        {"space typed after a letter", nameBox, "JAN", 3, Action::Type, " ", "JAN ", 4},
        {"two-part surname typed", nameBox, "", 0, Action::Type, "kowalska nowak", "KOWALSKA NOWAK", 14},
        {"apostrophe typed", nameBox, "", 0, Action::Type, "o'connor", "O'CONNOR", 8},
        {"space at the start", nameBox, "", 0, Action::Type, " a", "A", 1},
        {"apostrophe at the start", nameBox, "", 0, Action::Type, "'a", "A", 1},
        {"second space in a row", nameBox, "", 0, Action::Type, "a  b", "A B", 3},
        {"apostrophe after a space", nameBox, "", 0, Action::Type, "a 'b", "A B", 3},
        {"two apostrophes", nameBox, "", 0, Action::Type, "a''b", "A'B", 3},
        {"space after a hyphen", nameBox, "", 0, Action::Type, "a- b", "A-B", 3},
        {"typographic apostrophe pasted", nameBox, "", 0, Action::Paste, QStringLiteral("O’Connor"), "O'CONNOR", 8},
        {"marks pasted before the caret", nameBox, "AB", 0, Action::Paste, " '1X ", "X AB", 2},
        {"program text", nameBox, "", 0, Action::Set, QStringLiteral("Jan-Maria Łoś 2"),
         QStringLiteral("JAN-MARIA ŁOŚ "), 14},
        {"search name keeps asterisks", searchNameBox, "", 0, Action::Paste, "*KOW-*", "*KOW-*", 6},
        {"search name keeps a space", searchNameBox, "", 0, Action::Paste, "*KOW *", "*KOW *", 6},
        {"search name: no space after an apostrophe", searchNameBox, "", 0, Action::Paste, "O'  K", "O'K", 3},
        {"class iv typed", classBox, "", 0, Action::Type, "iv", "IV", 2},
        {"class III typed stops at two", classBox, "", 0, Action::Type, "iii", "II", 2},
        {"class VI typed", classBox, "", 0, Action::Type, "vi", "VI", 2},
        {"class 8 typed", classBox, "", 0, Action::Type, "8", "8", 1},
        {"class X L and digits", classBox, "", 0, Action::Type, "x1l-", "1-", 2},
        {"number pasted", numberBox, "", 0, Action::Paste, "12a3", "123", 3},
        {"number limit", numberBox, "", 0, Action::Type, "1234567", "12345", 5},
        {"number before the caret", numberBox, "19", 1, Action::Type, "x5", "159", 2},
        {"search number", searchNumberBox, "", 0, Action::Type, "12*", "12*", 3},
        {"search number program text", searchNumberBox, "", 0, Action::Set, "*1-2a", "*12", 3},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        platform::EditBox box(QStringLiteral("Edit"), c.kind.maxLength, c.kind.upperCase, nullptr);
        bindFilter(&box, c.kind.filter);
        box.setText(c.before);
        // Has to follow setText, which moves the caret to the end.
        box.setCursorPosition(c.caret);
        act(box, c.action, c.input);
        EXPECT_EQ(box.text(), c.after);
        EXPECT_EQ(box.cursorPosition(), c.caretAfter);
        // A selection left behind by the filter would be overwritten by the next key.
        EXPECT_FALSE(box.hasSelectedText());
    }
}

// Every Windows-1250 byte is offered to a box without upper-case conversion, so each filter alone decides.
TEST(InputFilters, SetsAreExactlyTheirWindows1250Bytes)
{
    // Stored bytes, not Unicode characters, because the sweep looks up the byte it offers.
    const std::string nameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF-";
    // A space and an apostrophe only follow a letter: the name sets are offered each byte after an A.
    const struct
    {
        const char* what;
        Filter filter;
        std::string allowed;
        QString before;
    } sets[] = {
        {"name", filterName, nameLetters + " '", "A"},
        {"search name", filterSearchName, nameLetters + " '*", "A"},
        {"class", filterClass, "-IV0123456789", ""},
        {"digits", filterDigits, "0123456789", ""},
        {"search number", filterSearchNumber, "*0123456789", ""},
    };
    for (const auto& set : sets) {
        SCOPED_TRACE(set.what);
        platform::EditBox box(QStringLiteral("Edit"), 20, false, nullptr);
        bindFilter(&box, set.filter);
        // Counts the accepted bytes that were really offered, so that an allowed byte skipped
        // below cannot go unnoticed. For digits the sweep must end at 10.
        std::size_t kept = 0;
        for (int b = 1; b < 256; ++b) {
            const QString c = platform::fromStored(std::string(1, static_cast<char>(b)));
            // A byte that decodes to nothing would leave just the text before it and look
            // accepted.
            if (c.isEmpty())
                continue;
            box.setText(set.before + c);
            // Both sides are plain char, so bytes above 127 match even where char is signed.
            const bool allowed = set.allowed.find(static_cast<char>(b)) != std::string::npos;
            // The text must come back exactly as offered. A character that is replaced, as the
            // typographic apostrophe is by the plain one, therefore counts as not allowed.
            EXPECT_EQ(box.text() == set.before + c, allowed) << "byte " << b;
            if (allowed)
                ++kept;
        }
        EXPECT_EQ(kept, set.allowed.size());
    }
}

TEST(InputFilters, NameBoxesTakeThe35LettersAndTheHyphenAndRejectLookalikes)
{
    // The limit is 40, not the 20 of the name boxes above, because the 36 characters below would
    // be cut.
    platform::EditBox box(QStringLiteral("Edit1"), 40, true, nullptr);
    bindFilter(&box, filterName);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZĄĆĘŁŃÓŚŹŻ-");
    // Checks the literal itself: 26 basic letters, 9 Polish ones and the hyphen.
    ASSERT_EQ(letters.size(), 36);
    box.setText(letters);
    EXPECT_EQ(box.text(), letters);
    for (const QString& rejected :
         {QStringLiteral("Ä"), QStringLiteral("Č"), QStringLiteral("É"), QStringLiteral("Š"), QStringLiteral("–"),
          QStringLiteral("7"), QStringLiteral("`"), QStringLiteral("\"")}) {
        // The letters on both sides show that just the rejected character goes: cutting the text
        // at that point would leave "A". The en dash is dropped too, not turned into a hyphen.
        box.setText(QStringLiteral("A") + rejected + QStringLiteral("B"));
        EXPECT_EQ(box.text(), "AB") << rejected.toStdString();
    }
    box.setText(QStringLiteral("MAR'IANA KOWALSKA-NOWAK"));
    EXPECT_EQ(box.text(), QStringLiteral("MAR'IANA KOWALSKA-NOWAK"));
}

// A space at the end stays while typing, since another word may follow: "de vries 2" loses just
// the digit. The number is kept as text, so "n0 42" gives "042" with its leading zero.
TEST(InputFilters, AddPageBoxesRunTheirFilters)
{
    RegisterWindows w;
    const struct
    {
        const char* box;
        QString typed;
        QString kept;
    } cases[] = {
        {"Edit1", QStringLiteral("ania-żak"), QStringLiteral("ANIA-ŻAK")},
        {"Edit2", QStringLiteral("de vries 2"), QStringLiteral("DE VRIES ")},
        {"Edit3", QStringLiteral("b iv"), QStringLiteral("IV")},
        {"Edit5", QStringLiteral("n0 42"), QStringLiteral("042")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        auto* box = w.registerWindow->addPage().findChild<QLineEdit*>(c.box);
        ASSERT_NE(box, nullptr);
        typeText(box, c.typed);
        EXPECT_EQ(box->text(), c.kept);
    }
}
