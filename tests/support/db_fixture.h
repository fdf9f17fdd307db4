// Builds database files for tests with the program's own storage code.
#pragma once

#include <string>
#include <vector>

#include "storage/journal.h"
#include "storage/records.h"

namespace testing_support {

// A record with the given key and number; the other fields hold recognisable texts.
baza::RequestRecord makeRecord(const std::string& firstName, const std::string& lastName, const std::string& birthDate,
                               const std::string& school, const std::string& number);

// Writes a valid header with the password and the records, in order.
void writeDatabase(const std::string& path, const std::string& password,
                   const std::vector<baza::RequestRecord>& records, const std::string& lastNumber = "0");

std::string recordBytes(const baza::RequestRecord& record);

// Writes the journal that a change of entries would write into the database at path as it is now (named for it by
// its header and length); false when the database cannot be read or the journal written.
bool writeJournalOf(const std::string& path, const std::vector<baza::JournalEntry>& entries);

} // namespace testing_support
