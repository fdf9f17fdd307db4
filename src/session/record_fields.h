// The fourteen fields of an application, named as the show/change page labels them, in the page's order
// (session/field_presentation.h).
#pragma once

#include <QString>
#include <array>
#include <string>
#include <utility>

#include "session/field_presentation.h"
#include "storage/field_table.h"
#include "storage/records.h"

namespace session {

inline constexpr std::size_t fieldCount = baza::fieldCount;

// The captions without the page's trailing colons: the full export's headers.
const std::array<QString, fieldCount>& fieldCaptions();

// The plain (unscrambled) Windows-1250 texts of the fields, in the order of fieldCaptions().
std::array<std::string, fieldCount> fieldTexts(const baza::RequestRecord& record);
std::array<std::string, fieldCount> fieldTexts(const baza::RecordValues& values, const std::string& number);

// Hands each stored (scrambled) field of the record to visit, in the order of fieldCaptions().
template <typename Visit> void forEachStoredField(const baza::RequestRecord& record, Visit&& visit)
{
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (visit(baza::fieldOf<session::presentedFields[I].field>(record).stored()), ...);
    }
    (std::make_index_sequence<fieldCount>{});
}

} // namespace session
