/*
 * Writes a test's records into a database file, opens that file in the register window and fills
 * the list from it. The builder beside it derives most texts of a record from its number or
 * surname, so a value shown in the wrong box can be recognised.
 */
#include "register/record_pages_fixture.h"

#include "platform/text_codec.h"
#include "register/list_page.h"
#include "support/db_fixture.h"

using namespace testing_support;

void RecordPagesTest::openDatabase(const std::vector<baza::RequestRecord>& records, bool fullAccess)
{
    writeDatabase(databasePath(), "", records);
    w.useDatabase("2007.dbx", !fullAccess);
    list().refillList();
}

baza::RequestRecord fullRecord(const std::string& firstName, const std::string& lastName, const std::string& birthDate,
                               const std::string& school, const std::string& number, const std::string& status)
{
    // The arguments and texts here are UTF-8; the store holds Windows-1250.
    const auto stored = [](const std::string& text) { return platform::toStored(QString::fromStdString(text)); };
    baza::RecordValues values;
    values.firstName = stored(firstName);
    values.lastName = stored(lastName);
    values.applicant = stored("Matka " + lastName + "\r\ntel. 123");
    values.birthDate = birthDate;
    values.school = stored(school);
    values.schoolClass = "II";
    // The last digit of the number becomes the last digit of the day: "7" gives 2007-02-17 and
    // "15" gives 2007-02-15. The number must not be empty, or substr throws.
    values.receivedDate = "2007-02-1" + number.substr(number.size() - 1);
    values.examReason = stored("Powód " + number);
    values.decision = stored("Decyzja " + number);
    values.status = stored(status);
    values.district = stored("Rejon " + number);
    values.attachments = stored("Załącznik " + number);
    values.remarks = stored("Uwagi " + number);
    return baza::buildRecord(values, number);
}
