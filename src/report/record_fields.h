// The fourteen fields of an application, named as the show/change page labels them, in the page's order.
#pragma once

#include <QString>
#include <array>
#include <string>

#include "storage/records.h"

namespace report {

inline constexpr std::size_t fieldCount = 14;

// The captions without the page's trailing colons.
const std::array<QString, fieldCount>& fieldCaptions();

// The plain (unscrambled) Windows-1250 texts of the fields, in the order of fieldCaptions().
std::array<std::string, fieldCount> fieldTexts(const baza::RequestRecord& record);
std::array<std::string, fieldCount> fieldTexts(const baza::RecordValues& values, const std::string& number);

} // namespace report

namespace report {

// Hands each stored (scrambled) field of the record to visit, in the order of fieldCaptions().
template <typename Visit> void forEachStoredField(const baza::RequestRecord& r, Visit&& visit)
{
    visit(r.firstName.stored());
    visit(r.lastName.stored());
    visit(r.applicant.stored());
    visit(r.birthDate.stored());
    visit(r.school.stored());
    visit(r.schoolClass.stored());
    visit(r.receivedDate.stored());
    visit(r.decision.stored());
    visit(r.examReason.stored());
    visit(r.number.stored());
    visit(r.status.stored());
    visit(r.district.stored());
    visit(r.attachments.stored());
    visit(r.remarks.stored());
}

} // namespace report
