// Text for spreadsheets as Polish ones open them with a double click: UTF-8 with a byte-order mark, semicolons,
// CR LF line ends, fields quoted as RFC 4180 says, and no field that a spreadsheet would run as a formula.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "session/record_fields.h"
#include "storage/records.h"

namespace session {

inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// One field, quoted when it must be, appended to out.
void appendCsvField(std::string& out, std::string_view utf8);
// The same for a plain (unscrambled) Windows-1250 text, converted to UTF-8 on the way.
void appendStoredCsvField(std::string& out, std::string_view bytes);

// The most bytes that writeStoredCsvField writes for a text of size bytes.
constexpr std::size_t storedCsvFieldRoom(std::size_t size)
{
    return 3 * size + 3;
}
// appendStoredCsvField into room given by the caller; returns the bytes written. A full export writes megabytes
// of short fields, so this one works through a pointer.
std::size_t writeStoredCsvField(char* out, std::string_view bytes);

// One application's line as a full export writes it: its fourteen fields in the order of fieldCaptions(), each
// unscrambled and converted in one pass over its stored bytes, quoted where it must be, separated by semicolons
// and ended with CR LF. out has room for recordCsvLineRoom bytes; returns the bytes written.
std::size_t writeRecordCsvLine(char* out, const baza::RequestRecord& record);
// Every field at its full size (the record is the fields' bytes and a length byte for each), a separator or the
// line end after each, the line feed, and the sixteen bytes that a field's last block may write past it.
inline constexpr std::size_t recordCsvLineRoom =
    storedCsvFieldRoom(baza::recordSize - fieldCount) + (fieldCount - 1) * storedCsvFieldRoom(0) + fieldCount + 1 + 16;

class CsvBuilder
{
public:
    // Lines built apart and joined later go without the mark.
    explicit CsvBuilder(bool withByteOrderMark = true);

    void addText(const QString& text);
    void addStored(std::string_view bytes);
    void addNumber(long long value);
    void endRow();

    const std::string& bytes() const { return m_out; }

private:
    void separate();

    std::string m_out;
    bool m_rowStarted = false;
};

} // namespace session
