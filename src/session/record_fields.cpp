/*
 * Captions and both kinds of field texts are built by walking presentedFields with the same index,
 * so entry i of each returned array belongs to the same field.
 */
#include "session/record_fields.h"

namespace session {

const std::array<QString, fieldCount>& fieldCaptions()
{
    // Built on the first call, safely even from two threads, then shared by reference.
    static const std::array<QString, fieldCount> captions = [] {
        std::array<QString, fieldCount> result;
        for (std::size_t i = 0; i < fieldCount; ++i)
            result[i] = QString::fromUtf8(session::presentedFields[i].csvHeader);
        return result;
    }();
    return captions;
}

std::array<std::string, fieldCount> fieldTexts(const baza::RequestRecord& record)
{
    std::array<std::string, fieldCount> texts;
    for (std::size_t i = 0; i < fieldCount; ++i)
        texts[i] = baza::textOf(record, session::presentedFields[i].field);
    return texts;
}

std::array<std::string, fieldCount> fieldTexts(const baza::RecordValues& values, const std::string& number)
{
    std::array<std::string, fieldCount> texts;
    for (std::size_t i = 0; i < fieldCount; ++i) {
        const std::string* value = baza::valueOf(values, session::presentedFields[i].field);
        // Only a null pointer selects number; a value that is present but empty stays empty.
        texts[i] = value ? *value : number;
    }
    return texts;
}

} // namespace session
