/*
 * Reaches a field that is known only when running, both in the packed record and in the plain
 * strings of RecordValues. Record access goes through visitField, which picks the member's
 * ShortText; RecordValues has a switch of its own.
 */
#include "field_table.h"

namespace baza {

// Thirteen texts, one for each field but the number: a member added to RecordValues needs its case below.
static_assert(sizeof(RecordValues) == (fieldCount - 1) * sizeof(std::string));

std::string_view storedOf(const RequestRecord& record, Field field)
{
    // Stays empty if field is outside the table, because visitField then calls nothing.
    std::string_view stored;
    visitField(record, field, [&](const auto& text) { stored = text.stored(); });
    return stored;
}

std::string textOf(const RequestRecord& record, Field field)
{
    // The same scrambling turns stored bytes back into plain text.
    return scrambleText(storedOf(record, field));
}

void storeText(RequestRecord& record, Field field, std::string_view text)
{
    visitField(record, field, [&](auto& stored) { storeField(stored, text); });
}

std::string* valueOf(RecordValues& values, Field field)
{
    switch (field) {
    case Field::FirstName:
        return &values.firstName;
    case Field::LastName:
        return &values.lastName;
    case Field::Applicant:
        return &values.applicant;
    case Field::BirthDate:
        return &values.birthDate;
    case Field::School:
        return &values.school;
    case Field::SchoolClass:
        return &values.schoolClass;
    case Field::ReceivedDate:
        return &values.receivedDate;
    case Field::ExamReason:
        return &values.examReason;
    case Field::Decision:
        return &values.decision;
    // The number has no string here, so callers must expect nullptr for it.
    case Field::Number:
        return nullptr;
    case Field::Status:
        return &values.status;
    case Field::District:
        return &values.district;
    case Field::Attachments:
        return &values.attachments;
    case Field::Remarks:
        return &values.remarks;
    }
    return nullptr;
}

const std::string* valueOf(const RecordValues& values, Field field)
{
    // The cast is sound because the other overload only picks an address, and the result is const
    // again.
    return valueOf(const_cast<RecordValues&>(values), field);
}

} // namespace baza
