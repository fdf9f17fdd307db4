// The applications waiting for a decision, without any window: which wait, in what order, for how many days.
#include <gtest/gtest.h>

#include "session/list_export.h"
#include "session/register_session.h"
#include "session/waiting_decisions.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {

// The number goes in twice, as the record's own number and in the surname "NR" + number, so a test
// can tell records apart by either one. An empty date makes an application without a day of
// receipt.
baza::RequestRecord received(const std::string& number, const std::string& date, const std::string& decision)
{
    baza::RecordValues values = baza::recordValues(makeRecord("DZIECKO", "NR" + number, "2010-01-01", "SP 1", number));
    values.receivedDate = date;
    values.decision = decision;
    return baza::buildRecord(values, number);
}

} // namespace

TEST(WaitingDecisionsTest, EmptyDecisionsOldestFirstWithTheirDaysAndTheLimit)
{
    TempDir dir;
    // Number 1 has a decision, so it must be left out. Number 3 has only spaces, which count as no
    // decision. Numbers 2 and 4 share a date and must keep the order they have in the database.
    // Number 5 has no date: it comes last, with -1 for its days.
    writeDatabase(dir.file("2026.dbx"), "tajne",
                  {received("1", "2026-03-01", "skierowano do logopedy"), received("2", "2026-02-20", ""),
                   received("3", "2026-01-10", "   "), received("4", "2026-02-20", ""), received("5", "", ""),
                   received("6", "2026-03-10", "")});
    session::Login login = session::RegisterSession::logIn({dir.path(), "2026.dbx", nullptr, 200}, "tajne");
    ASSERT_TRUE(login.session);
    RecordingNotices notices;
    struct Case
    {
        int limit;
        QDate today;
        // number, days, past the limit
        std::vector<std::tuple<std::string, int, bool>> rows;
    };
    // The limit itself is still in time. From 20 February to 22 March is 8 + 22 = 30 days, not
    // past a limit of 30; one day later it is 31 and past it. In the third case number 6 stands at
    // exactly 10 of 10 days.
    const Case cases[] = {
        {30,
         QDate(2026, 3, 22),
         {{"3", 71, true}, {"2", 30, false}, {"4", 30, false}, {"6", 12, false}, {"5", -1, false}}},
        {30,
         QDate(2026, 3, 23),
         {{"3", 71 + 1, true}, {"2", 31, true}, {"4", 31, true}, {"6", 13, false}, {"5", -1, false}}},
        {10,
         QDate(2026, 3, 20),
         {{"3", 69, true}, {"2", 28, true}, {"4", 28, true}, {"6", 10, false}, {"5", -1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " limit " + std::to_string(c.limit));
        const session::Waiting waiting =
            session::waitingForDecision(*login.session, login.session->store(notices), c.today, c.limit);
        EXPECT_TRUE(waiting.read.whole());
        std::vector<std::tuple<std::string, int, bool>> rows;
        // Counted again from the rows' own marks, so the total cannot drift from them: 1 in the
        // first case, 3 in the other two.
        int past = 0;
        for (const session::WaitingApplication& application : waiting.applications) {
            rows.emplace_back(baza::scrambleText(application.shown[4]), application.days, application.pastLimit);
            past += application.pastLimit ? 1 : 0;
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(waiting.pastLimit, past);
        EXPECT_EQ(waiting.limitDays, c.limit);
    }
    // All the cases share one recorder, so this one check covers every read above.
    EXPECT_TRUE(notices.notes.empty());
}

TEST(WaitingDecisionsTest, TheExportWritesTheDaysBeforeEveryFieldAndAGuestGetsNone)
{
    TempDir dir;
    // Only number 2 waits: 27 days left in February and 10 in March make the 37 days expected
    // below, past the limit of 30.
    writeDatabase(dir.file("2026.dbx"), "tajne",
                  {received("1", "2026-03-01", "jest"), received("2", "2026-02-01", "")});
    session::Login clerk = session::RegisterSession::logIn({dir.path(), "2026.dbx", nullptr, 200}, "tajne");
    ASSERT_TRUE(clerk.session);
    RecordingNotices notices;
    const session::Waiting waiting =
        session::waitingForDecision(*clerk.session, clerk.session->store(notices), QDate(2026, 3, 10), 30);
    const session::WaitingList rows(waiting);
    const session::ListCsv csv = clerk.session->exportList(rows).csv;
    ASSERT_TRUE(csv.complete);
    const std::string text = csv.text.joined();
    // The first line is compared with its byte order mark. "Data wpływu" stands in it twice, once
    // among the three leading columns and once among the application's own fields.
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "\xEF\xBB\xBF"
              "Data wpływu;Dni;Po terminie;Imię;Nazwisko;Wnioskodawca;Data urodzenia;Szkoła;Klasa;Data wpływu;Decyzja;"
              "Powód badania;Nr wniosku;Stan;Rejonizacja;Załączniki;Uwagi");
    // The date, the days and the mark, then the application's fields, its empty decision among them.
    EXPECT_NE(text.find("\r\n2026-02-01;37;po terminie;DZIECKO;NR2;MATKA;2010-01-01;SP 1;3A;2026-02-01;;"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("NR1"), std::string::npos);
    EXPECT_EQ(csv.rows, 1);

    // A wrong password still gives a session, a guest's, so the login passes and the refusal shows
    // only when the list is asked for.
    session::Login guest = session::RegisterSession::logIn({dir.path(), "2026.dbx", nullptr, 200}, "nie to");
    ASSERT_TRUE(guest.session);
    EXPECT_TRUE(
        session::waitingForDecision(*guest.session, guest.session->store(notices), QDate(2026, 3, 10), 30).refused);
}
