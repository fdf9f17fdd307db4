#include "register/input_filters.h"

#include <QLineEdit>
#include <array>
#include <string>

#include "platform/text_codec.h"

namespace {

using ByteTest = bool (*)(unsigned char byte);

struct NameLetters
{
    std::array<bool, 256> allowed{};

    NameLetters()
    {
        for (unsigned char c = 'A'; c <= 'Z'; ++c)
            allowed[c] = c != 'V';
        // Ą Ć Ę Ł Ń Ó Ś Ź Ż
        for (const unsigned char c : {0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF})
            allowed[c] = true;
    }
};

bool isNameLetter(unsigned char byte)
{
    static const NameLetters letters;
    return letters.allowed[byte];
}

bool isDigit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

bool isSearchNameChar(unsigned char byte)
{
    return byte == '*' || isNameLetter(byte);
}

bool isClassChar(unsigned char byte)
{
    return byte == '-' || byte == 'I' || byte == 'V';
}

bool isSearchNumberChar(unsigned char byte)
{
    return byte == '*' || isDigit(byte);
}

bool inSet(QChar c, ByteTest test)
{
    // A character outside Windows-1250 has no byte and so belongs to no set.
    const std::string bytes = platform::toStored(QString(c));
    return bytes.size() == 1 && test(static_cast<unsigned char>(bytes[0]));
}

void applyFilter(QLineEdit* box, ByteTest test)
{
    QString text = box->text();
    int p = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    // From the end, so a deletion never moves a character still to be looked at.
    for (int i = static_cast<int>(text.size()); i >= 1; --i) {
        if (inSet(text[i - 1], test))
            continue;
        text.remove(i - 1, 1);
        if (i <= p)
            --p;
    }
    // Writing back raises the change once more; that run finds nothing to remove.
    if (text != box->text())
        box->setText(text);
    box->setCursorPosition(p);
}

} // namespace

void filterName(QLineEdit* box)
{
    applyFilter(box, isNameLetter);
}

void filterSearchName(QLineEdit* box)
{
    applyFilter(box, isSearchNameChar);
}

void filterClass(QLineEdit* box)
{
    applyFilter(box, isClassChar);
}

void filterDigits(QLineEdit* box)
{
    applyFilter(box, isDigit);
}

void filterSearchNumber(QLineEdit* box)
{
    applyFilter(box, isSearchNumberChar);
}

void bindFilter(QLineEdit* box, Filter filter)
{
    QObject::connect(box, &QLineEdit::textChanged, box, [box, filter] { filter(box); });
}
