/*
 * Converts text one character at a time through a table built on first use by decoding all 256
 * byte values. The same pass fills both directions, so whatever fromStored can yield, toStored can
 * write back. Characters without an entry are skipped, so a result may be shorter than its input.
 * checkStoredTextCodec asks Qt directly and leaves the table alone.
 */
#include "platform/text_codec.h"

#include "platform/dialogs.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace platform {

namespace {

struct Table
{
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, char> toByte;

    Table()
    {
        QStringDecoder decoder(storedTextCodec);
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString decoded = decoder.decode(QByteArrayView(&byte, 1));
            decoder.resetState();
            // Bytes with no character in the set decode to the replacement character and are never produced.
            if (decoded.size() == 1 && decoded[0] != QChar::ReplacementCharacter) {
                // Bytes skipped here keep 0 in toUnicode, which fromStored reads as "no
                // character".
                toUnicode[b] = decoded[0].unicode();
                toByte.insert(decoded[0].unicode(), byte);
            }
        }
    }
};

const Table& table()
{
    static const Table instance;
    return instance;
}

} // namespace

bool checkStoredTextCodec(Dialogs& dialogs, const char* codec)
{
    // The message announces that the program will close, but only false is returned: closing is up
    // to the caller.
    if (QStringDecoder(codec).isValid() && QStringEncoder(codec).isValid())
        return true;
    dialogs.error(QStringLiteral("Ta wersja biblioteki Qt nie obsługuje kodowania %1, w którym zapisane są dane "
                                 "rejestru, więc żaden zapisany tekst nie byłby widoczny. Program zostanie zamknięty.")
                      .arg(QString::fromLatin1(codec)));
    return false;
}

QString fromStored(std::string_view bytes)
{
    const Table& t = table();
    QString result;
    result.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes) {
        // char may be signed, and a byte above 127 would then give a negative index.
        const char16_t c = t.toUnicode[static_cast<unsigned char>(byte)];
        // A stored zero byte really maps to 0, so it is told apart from an unmapped byte and kept.
        if (c != 0 || byte == 0)
            result.append(QChar(c));
    }
    return result;
}

std::string toStored(const QString& text)
{
    const Table& t = table();
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        // The lookup is per UTF-16 unit, so a character made of a surrogate pair loses both
        // halves.
        const auto it = t.toByte.constFind(c.unicode());
        if (it != t.toByte.constEnd())
            result.push_back(it.value());
    }
    return result;
}

bool isStorable(QChar c)
{
    return table().toByte.contains(c.unicode());
}

QString storableOnly(const QString& text, bool dropControls)
{
    QString result;
    result.reserve(text.size());
    // Control characters are storable, hence the separate test; below 32 it takes tabs and line
    // breaks too.
    for (const QChar c : text)
        if (isStorable(c) && !(dropControls && c.unicode() < 32))
            result.append(c);
    return result;
}

} // namespace platform
