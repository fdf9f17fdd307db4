#include "report/csv_builder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/text_codec.h"

namespace report {

namespace {

struct Utf8Char
{
    std::uint8_t size = 0;
    char bytes[3] = {};
};

// Each byte's UTF-8 form, taken from the program's own codec once.
const std::array<Utf8Char, 256>& utf8Table()
{
    static const std::array<Utf8Char, 256> table = [] {
        std::array<Utf8Char, 256> result;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const std::string utf8 = platform::fromStored(std::string_view(&byte, 1)).toStdString();
            Utf8Char& c = result[static_cast<std::size_t>(b)];
            c.size = static_cast<std::uint8_t>(std::min<std::size_t>(utf8.size(), 3));
            std::copy_n(utf8.data(), c.size, c.bytes);
        }
        return result;
    }();
    return table;
}

// A spreadsheet runs a cell beginning with one of these as a formula (tab and CR start formulas in some of them).
// The characters are ASCII, so the same test holds for Windows-1250 and UTF-8 bytes.
bool startsFormula(std::string_view text)
{
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

bool isSpecial(char c)
{
    return c == ';' || c == '"' || c == '\r' || c == '\n';
}

bool needsQuotes(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), isSpecial) ||
           (!text.empty() && (text.front() == ' ' || text.back() == ' '));
}

} // namespace

// A leading apostrophe makes a spreadsheet keep the cell as text; the quotes keep the apostrophe in the field.
void appendCsvField(std::string& out, std::string_view utf8)
{
    const bool formula = startsFormula(utf8);
    if (!formula && !needsQuotes(utf8)) {
        out += utf8;
        return;
    }
    out.push_back('"');
    if (formula)
        out.push_back('\'');
    for (const char c : utf8) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::size_t writeStoredCsvField(char* out, std::string_view bytes)
{
    const auto& table = utf8Table();
    const bool formula = startsFormula(bytes);
    const bool quoted = formula || needsQuotes(bytes);
    char* p = out;
    if (quoted)
        *p++ = '"';
    if (formula)
        *p++ = '\'';
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x20 && b < 0x80) {
            // Printable ASCII, most of every text, is its own UTF-8.
            if (byte == '"')
                *p++ = '"';
            *p++ = byte;
            continue;
        }
        const Utf8Char& c = table[b];
        std::memcpy(p, c.bytes, 3);
        p += c.size;
    }
    if (quoted)
        *p++ = '"';
    return static_cast<std::size_t>(p - out);
}

void appendStoredCsvField(std::string& out, std::string_view bytes)
{
    const std::size_t start = out.size();
    out.resize(start + storedCsvFieldRoom(bytes.size()));
    out.resize(start + writeStoredCsvField(out.data() + start, bytes));
}

CsvBuilder::CsvBuilder(bool withByteOrderMark)
    : m_out(withByteOrderMark ? byteOrderMark : std::string_view())
{
}

void CsvBuilder::separate()
{
    if (m_rowStarted)
        m_out.push_back(';');
    m_rowStarted = true;
}

void CsvBuilder::addText(const QString& text)
{
    separate();
    appendCsvField(m_out, text.toStdString());
}

void CsvBuilder::addStored(std::string_view bytes)
{
    separate();
    appendStoredCsvField(m_out, bytes);
}

void CsvBuilder::addNumber(long long value)
{
    separate();
    m_out += std::to_string(value);
}

void CsvBuilder::endRow()
{
    m_out += "\r\n";
    m_rowStarted = false;
}

} // namespace report
