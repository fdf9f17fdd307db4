/*
 * Builds records and writes whole database files and journals as the storage code lays them out. A
 * database is the header's bytes followed by each record's, with nothing between them. A journal
 * takes its identity from an existing database, so writeDatabase comes before writeJournalOf.
 */
#include "support/db_fixture.h"

#include "storage/database_file.h"
#include "support/temp_dir.h"

namespace testing_support {

baza::RequestRecord makeRecord(const std::string& firstName, const std::string& lastName, const std::string& birthDate,
                               const std::string& school, const std::string& number)
{
    baza::RecordValues values;
    values.firstName = firstName;
    values.lastName = lastName;
    values.applicant = "MATKA";
    values.birthDate = birthDate;
    values.school = school;
    values.schoolClass = "3A";
    values.receivedDate = "2007-02-01";
    // Carries the number, so records with the same key can still be told apart: number 7 gives
    // "Powód 7".
    values.examReason = "Powód " + number;
    values.decision = "";
    values.status = "Poradnia";
    values.district = "";
    values.attachments = "";
    values.remarks = "";
    return baza::buildRecord(values, number);
}

std::string recordBytes(const baza::RequestRecord& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

void writeDatabase(const std::string& path, const std::string& password,
                   const std::vector<baza::RequestRecord>& records, const std::string& lastNumber)
{
    baza::DatabaseHeader header;
    baza::storePlain(header.magic, "korve");
    baza::storePlain(header.version, "100");
    // The password goes in through storeField, the other header texts through storePlain; readers
    // must use the matching call.
    baza::storeField(header.password, password);
    baza::storePlain(header.lastNumber, lastNumber);
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (const auto& record : records)
        bytes += recordBytes(record);
    writeBytes(path, bytes);
}

bool writeJournalOf(const std::string& path, const std::vector<baza::JournalEntry>& entries)
{
    baza::File database(path, nullptr);
    baza::JournalIdentity identity;
    // The identity is filled only if the database opens and reads; otherwise no journal is
    // written.
    const bool read = database.open(baza::File::Mode::ReadOnly) && baza::readIdentity(database, identity);
    baza::closeQuietly(database);
    return read && baza::writeJournal(path, identity, entries, nullptr);
}

} // namespace testing_support
