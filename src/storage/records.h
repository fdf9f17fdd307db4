// The bytes of a database file: the 27-byte header and the 952-byte application records.
#pragma once

#include <cstddef>
#include <string>

#include "short_text.h"

namespace baza {

struct DatabaseHeader
{
    ShortText<5> magic;
    ShortText<3> version;
    ShortText<10> password;
    ShortText<5> lastNumber;
};

struct RequestRecord
{
    ShortText<20> firstName;
    ShortText<20> lastName;
    ShortText<180> applicant;
    ShortText<10> birthDate;
    ShortText<20> school;
    ShortText<2> schoolClass;
    ShortText<10> receivedDate;
    ShortText<100> examReason;
    ShortText<100> decision;
    ShortText<6> number;
    ShortText<10> status;
    ShortText<180> district;
    ShortText<180> attachments;
    ShortText<100> remarks;
};

inline constexpr std::size_t headerSize = 27;
inline constexpr std::size_t recordSize = 952;
// The record index of the format is 16 bits wide.
inline constexpr std::size_t maxRecords = 65536;

static_assert(sizeof(DatabaseHeader) == headerSize);
static_assert(sizeof(RequestRecord) == recordSize);
static_assert(offsetof(DatabaseHeader, lastNumber) == 21);
static_assert(offsetof(RequestRecord, school) == 234);
static_assert(offsetof(RequestRecord, number) == 471);
static_assert(offsetof(RequestRecord, remarks) == 851);

inline constexpr std::size_t recordOffset(std::size_t index)
{
    return headerSize + recordSize * index;
}

// The plain texts of the thirteen fields that a save writes besides the number.
struct RecordValues
{
    std::string firstName;
    std::string lastName;
    std::string applicant;
    std::string birthDate;
    std::string school;
    std::string schoolClass;
    std::string receivedDate;
    std::string examReason;
    std::string decision;
    std::string status;
    std::string district;
    std::string attachments;
    std::string remarks;
};

RequestRecord buildRecord(const RecordValues& values, std::string_view numberText);
RecordValues recordValues(const RequestRecord& record);

} // namespace baza
