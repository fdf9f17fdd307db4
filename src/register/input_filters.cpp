#include "register/input_filters.h"

#include <QLineEdit>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "platform/text_codec.h"
#include "register/filter_hint.h"

namespace {

using ByteTest = bool (*)(unsigned char byte);

struct NameLetters
{
    std::array<bool, 256> allowed{};

    NameLetters()
    {
        for (unsigned char c = 'A'; c <= 'Z'; ++c)
            allowed[c] = true;
        // Ą Ć Ę Ł Ń Ó Ś Ź Ż
        for (const unsigned char c : {0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF})
            allowed[c] = true;
        allowed['-'] = true;
        allowed[' '] = true;
        allowed['\''] = true;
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
    return byte == '-' || byte == 'I' || byte == 'V' || isDigit(byte);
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

// A space or an apostrophe only ever follows a letter: never at the start, never two in a row (KOWALSKA NOWAK,
// O'CONNOR, MAR'IANA). The asterisk of a search counts as a letter.
bool isNameMark(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\'');
}

bool applyFilter(QLineEdit* box, ByteTest test, bool marksAfterLetters)
{
    const QString before = box->text();
    int p = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    QString text;
    text.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        QChar c = before[i];
        // The typographic apostrophe of a word processor is the same mark: one spelling is stored and searched.
        if (marksAfterLetters && c == QChar(0x2019))
            c = QLatin1Char('\'');
        bool kept = inSet(c, test);
        if (kept && marksAfterLetters && isNameMark(c))
            kept = !text.isEmpty() && !isNameMark(text.back()) && text.back() != QLatin1Char('-');
        if (kept)
            text.append(c);
        else if (i < p)
            --p;
    }
    const bool dropped = text.size() != before.size();
    // Writing back raises the change once more; that run finds nothing to remove.
    if (text != before)
        box->setText(text);
    box->setCursorPosition(p);
    return dropped;
}

// What one bound box's filter is doing: the edit signal comes before the change signal that runs the filter.
struct FilterRun
{
    bool running = false;
    bool byUser = false;
    // The text as the filter last left it.
    QString before;
};

// Where after only removed a part of before (what a key that the box took nothing of does over a selection), the
// start of that part; -1 otherwise.
qsizetype removedAt(const QString& before, const QString& after)
{
    if (after.size() >= before.size())
        return -1;
    qsizetype prefix = 0;
    while (prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < after.size() - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return prefix + suffix == after.size() ? prefix : -1;
}

} // namespace

bool filterName(QLineEdit* box)
{
    return applyFilter(box, isNameLetter, true);
}

bool filterSearchName(QLineEdit* box)
{
    return applyFilter(box, isSearchNameChar, true);
}

bool filterClass(QLineEdit* box)
{
    return applyFilter(box, isClassChar, false);
}

bool filterDigits(QLineEdit* box)
{
    return applyFilter(box, isDigit, false);
}

bool filterSearchNumber(QLineEdit* box)
{
    return applyFilter(box, isSearchNumberChar, false);
}

QString nameText(const QString& text)
{
    QString name = text;
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

QString filterHint(Filter filter)
{
    if (filter == filterName)
        return QStringLiteral("Tylko litery, łącznik (-), spacja i apostrof ('), te dwa tylko po literze");
    if (filter == filterSearchName)
        return QStringLiteral("Tylko litery, łącznik (-), spacja, apostrof (') i gwiazdka (*); spacja i apostrof tylko "
                              "po literze");
    if (filter == filterClass)
        return QStringLiteral("Tylko cyfry, I, V i łącznik (-)");
    if (filter == filterSearchNumber)
        return QStringLiteral("Tylko cyfry i gwiazdka (*)");
    return QStringLiteral("Tylko cyfry");
}

void bindFilter(QLineEdit* box, Filter filter)
{
    auto run = std::make_shared<FilterRun>();
    FilterHint* hint = FilterHint::of(box);
    describeFilter(box, filterHint(filter));
    QObject::connect(box, &QLineEdit::textEdited, box, [run] { run->byUser = true; });
    QObject::connect(box, &QLineEdit::textChanged, box, [box, filter, run, hint] {
        if (run->running) {
            filter(box);
            return;
        }
        run->running = true;
        const bool dropped = filter(box);
        const bool byUser = std::exchange(run->byUser, false);
        // A key the box does not take leaves the selection it was typed over, as a box that refuses the key does.
        if (const qsizetype at = dropped && byUser ? removedAt(run->before, box->text()) : -1; at >= 0) {
            const auto removed = static_cast<int>(run->before.size() - box->text().size());
            box->setText(run->before);
            box->setSelection(static_cast<int>(at), removed);
        }
        run->before = box->text();
        run->running = false;
        // Only what the user typed or pasted speaks: the program's own texts are filtered without a word.
        if (!byUser)
            return;
        if (dropped)
            hint->showBesideBox(filterHint(filter));
        else
            hint->hide();
    });
}
