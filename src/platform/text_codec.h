// Conversion between stored Windows-1250 bytes and Qt strings, at the windows' edge only.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

class Dialogs;

// The codec of every stored text.
inline constexpr const char* storedTextCodec = "windows-1250";

// Whether this Qt can convert stored texts; when it cannot, an error box says so, since every stored text
// would show blank.
bool checkStoredTextCodec(Dialogs& dialogs, const char* codec = storedTextCodec);

QString fromStored(std::string_view bytes);
// Characters that Windows-1250 cannot hold are left out, never stored as "?".
std::string toStored(const QString& text);
bool isStorable(QChar c);
// The text without the characters that Windows-1250 cannot hold, and optionally without control characters.
QString storableOnly(const QString& text, bool dropControls);

} // namespace platform
