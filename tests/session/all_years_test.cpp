// The search in every database of the data folder, without any window: which years are read, what is found in
// them, and that nothing of another year is ever written.
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "platform/text_codec.h"
#include "session/all_years.h"
#include "session/register_session.h"
#include "storage/journal.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"

using namespace testing_support;
using session::NotSearched;

namespace {

using Found = std::tuple<std::string, std::string, std::string>; // file, surname, number

// A data folder with one year for each outcome. 2007 is the year logged in to, 2005 shares its
// password, 2006 has another, 2003 is not a database, and 2004 has the right password but an
// unfinished change. A NOWAK is stored in each readable year, so a year that is wrongly searched
// shows up as an extra find.
class AllYearsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeDatabase(dir.file("2004.dbx"), "tajne", {makeRecord("OLA", "NOWAK", "2010-01-01", "SP 4", "4")});
        writeDatabase(dir.file("2005.dbx"), "tajne",
                      {makeRecord("JAN", "NOWAK", "2010-01-01", "SP 1", "1"),
                       makeRecord("EWA", "KOWALSKA", "2011-02-02", "SP 1", "2")});
        writeDatabase(dir.file("2006.dbx"), "inne", {makeRecord("PIOTR", "NOWAK", "2012-03-03", "SP 2", "1")});
        writeDatabase(dir.file("2007.dbx"), "tajne",
                      {makeRecord("ADAM", "NOWAK", "2013-04-04", "SP 3", "3"),
                       makeRecord("ZOFIA", "LIS", "2013-05-05", "SP 3", "4")});
        writeBytes(dir.file("2003.dbx"), "to nie jest baza");
        // 2004's last change was cut short: its journal waits for a login to 2004.
        baza::RequestRecord after = makeRecord("OLA", "NOWAKOWSKA", "2010-01-01", "SP 4", "4");
        // The journal holds a change of the record at position 0 from NOWAK to NOWAKOWSKA that the
        // database file does not contain yet.
        ASSERT_TRUE(
            writeJournalOf(dir.file("2004.dbx"), {{0, makeRecord("OLA", "NOWAK", "2010-01-01", "SP 4", "4"), after}}));
        // Copies are taken once the files and the journal are complete, as they are what
        // expectOtherYearsUntouched compares with. 2007 is not among them, being the session's own
        // year.
        for (const char* name : {"2003.dbx", "2004.dbx", "2005.dbx", "2006.dbx"})
            before[name] = readBytes(dir.file(name));
        before["journal"] = readBytes(baza::journalPath(dir.file("2004.dbx")));
    }

    // Logs in to 2007. A password that does not fit still gives a session, that of a guest, which
    // the guest case below relies on.
    std::unique_ptr<session::RegisterSession> logIn(const std::string& password)
    {
        session::Login login = session::RegisterSession::logIn({dir.path(), "2007.dbx", nullptr, 200}, password);
        EXPECT_TRUE(login.session);
        return std::move(login.session);
    }

    // Searches by surname alone and returns what was found, with the report on the years in
    // searched. The set makes the order of finds irrelevant, but it would also hide a record
    // reported twice.
    std::set<Found> search(session::RegisterSession& opened, const std::string& surname,
                           session::YearsSearched& searched)
    {
        baza::SearchCriteria criteria;
        criteria.lastName = surname;
        std::set<Found> found;
        searched = session::searchAllYears(
            opened, opened.store(notices), criteria,
            [&](const std::string& fileName, std::uint64_t, const baza::RecordSummary& record) {
                found.insert({fileName, baza::fieldText(record.lastName), baza::fieldText(record.number)});
            });
        return found;
    }

    // Compares whole files byte by byte. The journal is included because finishing the pending
    // change would alter both it and 2004.dbx, and that is left to a login to 2004.
    void expectOtherYearsUntouched()
    {
        for (const char* name : {"2003.dbx", "2004.dbx", "2005.dbx", "2006.dbx"})
            EXPECT_EQ(readBytes(dir.file(name)), before[name]) << name;
        EXPECT_EQ(readBytes(baza::journalPath(dir.file("2004.dbx"))), before["journal"]);
    }

    TempDir dir;
    RecordingNotices notices;
    std::map<std::string, std::string> before;
};

} // namespace

TEST_F(AllYearsTest, YearsThatOpenWithThePasswordAreSearchedTheOthersNamed)
{
    struct Case
    {
        const char* what;
        std::string password;
        std::string surname;
        std::set<Found> found;
        // Compared as a vector, so the years left out must also come in this order, by file name.
        std::vector<std::pair<std::string, NotSearched>> leftOut;
    };
    // In the clerk's first case, NOWAK is also stored in 2004 and 2006, yet neither year may give
    // a find. For the guest the password is the reason given for all four other years, even for
    // 2003, which is no database, and 2004, whose journal waits; the guest still finds record 3 in
    // 2007.
    const Case cases[] = {
        {"the clerk",
         "tajne",
         "NOWAK",
         {{"2005.dbx", "NOWAK", "1"}, {"2007.dbx", "NOWAK", "3"}},
         {{"2003.dbx", NotSearched::Unreadable},
          {"2004.dbx", NotSearched::ChangePending},
          {"2006.dbx", NotSearched::OtherPassword}}},
        {"the clerk, another surname",
         "tajne",
         "KOWALSKA",
         {{"2005.dbx", "KOWALSKA", "2"}},
         {{"2003.dbx", NotSearched::Unreadable},
          {"2004.dbx", NotSearched::ChangePending},
          {"2006.dbx", NotSearched::OtherPassword}}},
        // A guest's login took no password that opens another year.
        {"a guest",
         "zgadywane",
         "NOWAK",
         {{"2007.dbx", "NOWAK", "3"}},
         {{"2003.dbx", NotSearched::OtherPassword},
          {"2004.dbx", NotSearched::OtherPassword},
          {"2005.dbx", NotSearched::OtherPassword},
          {"2006.dbx", NotSearched::OtherPassword}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto opened = logIn(c.password);
        ASSERT_TRUE(opened);
        session::YearsSearched searched;
        EXPECT_EQ(search(*opened, c.surname, searched), c.found);
        std::vector<std::pair<std::string, NotSearched>> leftOut;
        for (const session::YearLeftOut& year : searched.leftOut)
            leftOut.emplace_back(year.fileName, year.why);
        EXPECT_EQ(leftOut, c.leftOut);
        // Leaving other years out does not affect the session's own database, which must have been
        // read to its end.
        EXPECT_EQ(searched.own, baza::Walked::Whole);
        expectOtherYearsUntouched();
    }
    // A year read in part goes into a sentence of its own, because some of it was searched. Years
    // are named without the file's extension, and no years give an empty text.
    EXPECT_EQ(session::leftOutLine({{"2003.dbx", NotSearched::Unreadable},
                                    {"2004.dbx", NotSearched::ChangePending},
                                    {"2006.dbx", NotSearched::OtherPassword},
                                    {"2002.dbx", NotSearched::Part}}),
              QStringLiteral("Nie przeszukano: 2003 (nie udało się odczytać), 2004 (czeka w niej niedokończona "
                             "zmiana), 2006 (inne hasło). Przeszukano tylko część bazy (nie udało się odczytać "
                             "całej): 2002."));
    EXPECT_EQ(session::leftOutLine({}), QString());
}

// Opens a record of another year by its key, with a position as an optional hint. The key decides:
// the last case gives position 0, where JAN NOWAK of SP 1 is stored, but asks for SP 9 and gets
// Missing.
TEST_F(AllYearsTest, AnotherYearsApplicationOpensOnlyWithThePasswordAndFromTheFolder)
{
    const auto opened = logIn("tajne");
    ASSERT_TRUE(opened);
    struct Case
    {
        const char* what;
        std::string fileName;
        baza::RecordKey key;
        std::optional<std::uint64_t> position;
        baza::OpenStatus status;
        std::string number;
    };
    // Positions count from zero, so EWA, the second record of 2005, is at 1. Another password
    // gives Missing, just like a record that does not exist, while a waiting journal gives Busy
    // even though the key matches the stored record. A name that leads out of the folder is
    // refused as Missing.
    const Case cases[] = {
        {"found where it was", "2005.dbx", {"EWA", "KOWALSKA", "2011-02-02", "SP 1"}, 1, baza::OpenStatus::Found, "2"},
        {"found by its key", "2005.dbx", {"JAN", "NOWAK", "2010-01-01", "SP 1"}, {}, baza::OpenStatus::Found, "1"},
        {"another password", "2006.dbx", {"PIOTR", "NOWAK", "2012-03-03", "SP 2"}, 0, baza::OpenStatus::Missing, ""},
        {"a journal waits", "2004.dbx", {"OLA", "NOWAK", "2010-01-01", "SP 4"}, 0, baza::OpenStatus::Busy, ""},
        {"not in the folder", "../2005.dbx", {"JAN", "NOWAK", "2010-01-01", "SP 1"}, 0, baza::OpenStatus::Missing, ""},
        {"no such application", "2005.dbx", {"JAN", "NOWAK", "2010-01-01", "SP 9"}, 0, baza::OpenStatus::Missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const session::OpenedElsewhere found = session::openInYear(*opened, c.fileName, c.key, c.position);
        EXPECT_EQ(found.record.status, c.status);
        // When nothing was opened the record's number must be empty, so no data of the other year
        // comes back with a Missing or Busy status.
        EXPECT_EQ(baza::fieldText(found.record.record.number), c.number);
    }
    // Opening records must leave the other years' files as they were, just as searching does.
    expectOtherYearsUntouched();
}
