// The open register's rules and outcomes, without any window.
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text_codec.h"
#include "session/register_session.h"
#include "storage/database_file.h"
#include "storage/file.h"
#include "storage/school_list.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"

using namespace testing_support;
using session::LoginOutcome;
using session::Refusal;
using session::RegisterSession;

namespace {

// Drives RegisterSession against real files in a temporary folder, with no window. A test usually
// writes the database with writeDatabase(path(), ...), logs in through logIn(), calls the session,
// and then checks three things: the returned outcome, the signals counted by a QSignalSpy, and
// what the disk now holds. The database has to exist before logIn(), because place() and path()
// name the same 2026.dbx. GoogleTest builds a fresh fixture for each test, so no file passes from
// one to another, and a session held in a test body is destroyed before the folder is.
class RegisterSessionTest : public ::testing::Test
{
protected:
    // Folder and file name go in separately here, while path() joins them with no separator, so
    // dir.path() has to end in a slash.
    session::Place place() const { return {dir.path(), "2026.dbx", nullptr, 100}; }
    std::string path() const { return dir.path() + "2026.dbx"; }

    // A wrong password still gives a session, a guest's, so tests call this with "zle" to get one.
    // EXPECT_TRUE only records a failure: without a session the caller gets a null pointer and
    // must not dereference it. Ownership moves to the caller.
    std::unique_ptr<RegisterSession> logIn(const std::string& password = "tajne")
    {
        session::Login login = RegisterSession::logIn(place(), password);
        EXPECT_TRUE(login.session) << static_cast<int>(login.outcome);
        return std::move(login.session);
    }

    TempDir dir;
};

// The key of the record that makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", ...) builds. The
// application number is not part of it.
const baza::RecordKey annaKey{"ANNA", "NOWAK", "2015-01-01", "SP 1"};

// Reads through storage instead of the session, so a test sees what was really saved. The notices
// are dropped here: a failed read shows only as missing records.
std::vector<baza::RequestRecord> readAllRecords(const std::string& path)
{
    RecordingNotices notices;
    std::vector<baza::RequestRecord> records;
    baza::readAll({path, notices}, [&](const baza::RequestRecord& record) { records.push_back(record); });
    return records;
}

// The ASSERT leaves only this helper, so after a failed save the calling test still runs on.
void writeSchoolList(const std::string& path, const std::vector<std::string>& names)
{
    RecordingNotices notices;
    ASSERT_TRUE(baza::saveSchools(path, names, notices));
}

// Reads the list from disk, to compare with the names a session holds in memory.
std::vector<std::string> schoolFile(const std::string& path)
{
    RecordingNotices notices;
    return baza::loadSchools(path, notices).names;
}

// The steps build on each other: the database is written once and reused, and the school list's
// place is spoilt last, since no later login could succeed.
TEST_F(RegisterSessionTest, LoginOutcomes)
{
    // No file name at all is NoDatabase. A name with no file behind it, "brak.dbx" below, is
    // Unreadable and carries a failure.
    EXPECT_EQ(RegisterSession::logIn({dir.path(), ""}, "tajne").outcome, LoginOutcome::NoDatabase);

    writeDatabase(path(), "tajne", {}, "41");
    std::string damaged = readBytes(path());
    // Flips one bit of the second byte, so the copy keeps its length and differs in that byte
    // alone: 0x41 would become 0x61. The damage goes to another file because the logins below need
    // the good one.
    damaged[1] ^= 0x20;
    writeBytes(dir.path() + "zla.dbx", damaged);
    const session::Login broken = RegisterSession::logIn({dir.path(), "zla.dbx"}, "tajne");
    EXPECT_EQ(broken.outcome, LoginOutcome::Damaged);
    EXPECT_FALSE(broken.session);

    const session::Login missing = RegisterSession::logIn({dir.path(), "brak.dbx"}, "tajne");
    EXPECT_EQ(missing.outcome, LoginOutcome::Unreadable);
    EXPECT_TRUE(missing.failure);

    // WrongPassword is the one outcome here, besides LoggedIn, that comes with a session, so
    // callers cannot take a session as proof of the right password.
    const session::Login guest = RegisterSession::logIn(place(), "inne");
    ASSERT_EQ(guest.outcome, LoginOutcome::WrongPassword);
    ASSERT_TRUE(guest.session);
    EXPECT_TRUE(guest.session->isGuest());

    // Written before the login, which is when the session reads the list.
    writeSchoolList(dir.path() + "szkoly.dbp", {"SP 1"});
    const session::Login clerk = RegisterSession::logIn(place(), "tajne");
    ASSERT_EQ(clerk.outcome, LoginOutcome::LoggedIn);
    EXPECT_EQ(clerk.session->access(), session::Access::Full);
    EXPECT_EQ(clerk.session->lastNumber(), "41");
    EXPECT_EQ(clerk.session->schools().names(), QStringList{"SP 1"});
    EXPECT_FALSE(clerk.session->readOnly());

    // A folder in the school list's place: the read raises, and the login does not go on.
    ::unlink((dir.path() + "szkoly.dbp").c_str());
    // mkdir fails while a file of that name exists, so the list written above has to be removed
    // first.
    ASSERT_EQ(::mkdir((dir.path() + "szkoly.dbp").c_str(), 0755), 0);
    const session::Login noList = RegisterSession::logIn(place(), "tajne");
    EXPECT_EQ(noList.outcome, LoginOutcome::SchoolListFailed);
    EXPECT_TRUE(noList.failure);
    EXPECT_FALSE(noList.notes.empty());
}

// A guest only searches, a read-only file takes no save, a folder without room for the journal takes no change:
// each is refused before any file is touched.
TEST_F(RegisterSessionTest, GuestAndReadOnlyRulesRefuseBeforeTouchingTheFile)
{
    writeDatabase(path(), "tajne", {makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1")}, "1");
    // Taken before the first attempt and compared at the end, so a write by any refused call in
    // between would show.
    const std::string before = readBytes(path());
    const baza::RequestRecord ewa = makeRecord("EWA", "X", "2015-01-01", "SP 1", "2");
    // These are EWA's values, so a change let through by mistake would turn ANNA's record into
    // EWA's and alter the file.
    const baza::RecordValues changed = baza::recordValues(ewa);

    std::unique_ptr<RegisterSession> guest = logIn("zle");
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->add(ewa, "2").refused, Refusal::Guest);
    EXPECT_EQ(guest->change(annaKey, makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1"), "1", changed).refused,
              Refusal::Guest);
    // The edit returns true, asking for its result to be saved, so the refusal comes from the
    // session and not from the edit.
    EXPECT_EQ(guest
                  ->changeSchools([](SchoolNames& list) {
                      list.insert("SP 9");
                      return true;
                  })
                  .refused,
              Refusal::Guest);
    // The record is in the file, yet a guest is told Missing, the same answer as for a key that
    // does not exist.
    EXPECT_EQ(guest->open(annaKey, 0).record.status, baza::OpenStatus::Missing);

    std::unique_ptr<RegisterSession> clerk = logIn();
    QSignalSpy access(clerk.get(), &RegisterSession::accessChanged);
    struct Case
    {
        bool readOnly, folderReadOnly;
        Refusal add, change;
    };
    // The two flags differ in reach: a read-only file stops adds and changes, a read-only folder
    // only changes. The loop therefore asks mayAdd() but does not call add(), which the second
    // case permits and which would alter the file.
    for (const Case c : {Case{true, false, Refusal::ReadOnly, Refusal::ReadOnly},
                         Case{false, true, Refusal::None, Refusal::FolderReadOnly}}) {
        clerk->setReadOnly(c.readOnly, c.folderReadOnly);
        EXPECT_EQ(clerk->mayAdd(), c.add);
        EXPECT_EQ(clerk->mayChange(), c.change);
        EXPECT_EQ(clerk->change(annaKey, makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1"), "1", changed).refused,
                  c.change);
    }
    // One signal for each of the two calls in the loop, as each altered the flags.
    EXPECT_EQ(access.count(), 2);
    clerk->setReadOnly(true, false);
    EXPECT_EQ(clerk->add(ewa, "2").refused, Refusal::ReadOnly);
    // Compared inside EXPECT_TRUE so that a failure does not print the raw bytes of both files.
    EXPECT_TRUE(readBytes(path()) == before);
}

// An add says what happened; the list is told only after the hold that a window keeps while it shows the outcome,
// and the last number at once.
TEST_F(RegisterSessionTest, AddOutcomesAndWhatTheyAnnounce)
{
    writeDatabase(path(), "tajne", {makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1")}, "1");
    std::unique_ptr<RegisterSession> clerk = logIn();
    QSignalSpy records(clerk.get(), &RegisterSession::recordsChanged);
    QSignalSpy number(clerk.get(), &RegisterSession::lastNumberChanged);

    {
        // The inner block sets the hold's lifetime: recordsChanged stays at 0 inside it and
        // reaches 1 once the closing brace destroys the hold.
        const RegisterSession::Hold hold(*clerk);
        const session::Added added = clerk->add(makeRecord("EWA", "X", "2015-01-01", "SP 1", "2"), "2");
        EXPECT_EQ(added.result.outcome, baza::AddOutcome::Added);
        EXPECT_TRUE(added.notes.empty());
        EXPECT_EQ(records.count(), 0);
        ASSERT_EQ(number.count(), 1);
        // The first signal's first argument, which is the new number as text.
        EXPECT_EQ(number.at(0).at(0).toString(), "2");
    }
    EXPECT_EQ(records.count(), 1);
    EXPECT_TRUE(clerk->savedSinceDayCopy());

    // Each refusal has a single cause. ANNA's key is in the file while number 3 is free; OLA is
    // new, but number 2 went to EWA above.
    EXPECT_EQ(clerk->add(makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "3"), "3").result.outcome,
              baza::AddOutcome::SamePerson);
    EXPECT_EQ(clerk->add(makeRecord("OLA", "Y", "2015-01-01", "SP 1", "2"), "2").result.outcome,
              baza::AddOutcome::NumberTaken);
    // One from the released hold and one from each refused add: SamePerson and NumberTaken also
    // announce the records, though the file still holds two.
    EXPECT_EQ(records.count(), 3);
    EXPECT_EQ(readAllRecords(path()).size(), 2u);
}

// First name, birth date and school are fixed, so each call needs its own last name and number to
// give a distinct application. Both texts pass through toStored() because they may hold Polish
// letters.
baza::RequestRecord decided(const std::string& lastName, const std::string& decision, const std::string& reason,
                            const std::string& number)
{
    baza::RecordValues values = baza::recordValues(makeRecord("JAN", lastName, "2015-01-01", "SP 1", number));
    values.decision = platform::toStored(QString::fromStdString(decision));
    values.examReason = platform::toStored(QString::fromStdString(reason));
    return baza::buildRecord(values, number);
}

// The walk that fills the list also finds the decisions and reasons already typed, for the form to offer: each value
// once however its letters and surrounding spaces were typed, most frequent first, none empty.
TEST_F(RegisterSessionTest, TheListsWalkGathersTheUsedDecisionsAndReasonsMostFrequentFirst)
{
    // Counted without case and outer spaces, the decisions are opinia 3 (B, C, D), orzeczenie 2
    // (A, F) and Odroczenie 1, with G's blank left out. The reasons are dysleksja 3 (A, B, G),
    // mutyzm 2 (C, F) and Gotowość szkolna 1, with D's left out. Where spellings differ, the
    // commoner is expected: "opinia" was typed twice, "Opinia" once. "Mutyzm" and "mutyzm" tie,
    // and the earlier record's is expected.
    writeDatabase(path(), "tajne",
                  {decided("A", "orzeczenie", "Dysleksja", "1"), decided("B", "Opinia", "dysleksja ", "2"),
                   decided("C", " opinia", "Mutyzm", "3"), decided("D", "opinia", "", "4"),
                   decided("E", "Odroczenie", "Gotowość szkolna", "5"), decided("F", "orzeczenie ", "mutyzm", "6"),
                   decided("G", "  ", "dysleksja", "7")},
                  "7");
    std::unique_ptr<RegisterSession> clerk = logIn();
    QSignalSpy changed(clerk.get(), &RegisterSession::usedValuesChanged);
    // Login alone gathers nothing; the values come with the first walk.
    EXPECT_TRUE(clerk->usedValues(baza::Field::Decision).isEmpty());
    RecordingNotices notices;
    int handled = 0;
    const auto walk = [&] {
        // Reset for each walk, so the count is that of the latest one.
        handled = 0;
        return clerk->listRows(clerk->store(notices), [&](std::uint64_t, const baza::RecordSummary&) { ++handled; });
    };

    EXPECT_EQ(walk(), baza::Walked::Whole);
    EXPECT_EQ(handled, 7);
    // One signal covers both fields that gained values.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(clerk->usedValues(baza::Field::Decision), (QStringList{"opinia", "orzeczenie", "Odroczenie"}));
    EXPECT_EQ(clerk->usedValues(baza::Field::ExamReason),
              (QStringList{"dysleksja", "Mutyzm", QStringLiteral("Gotowość szkolna")}));
    EXPECT_TRUE(clerk->usedValues(baza::Field::Remarks).isEmpty());

    // The same file again: nothing new to offer, nothing said.
    walk();
    EXPECT_EQ(changed.count(), 1);

    // "skierowanie" enters with a count of 1, level with "Odroczenie", and is expected after it.
    ASSERT_EQ(clerk->add(decided("H", "skierowanie", "dysleksja", "8"), "8").result.outcome, baza::AddOutcome::Added);
    walk();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(clerk->usedValues(baza::Field::Decision),
              (QStringList{"opinia", "orzeczenie", "Odroczenie", "skierowanie"}));
    EXPECT_EQ(clerk->usedValues(baza::Field::ExamReason).first(), "dysleksja");
    EXPECT_TRUE(notices.notes.empty());
}

// Another PC holds the file: the add is refused with storage's note, and the list is not read again in vain.
TEST_F(RegisterSessionTest, ABusyFileRefusesWithANoteAndAnnouncesNoNewRecords)
{
    writeDatabase(path(), "tajne", {}, "0");
    std::unique_ptr<RegisterSession> clerk = logIn();
    QSignalSpy records(clerk.get(), &RegisterSession::recordsChanged);
    // Plays the other PC: a second handle on the same path keeps an exclusive lock until close().
    // Without the asserted Held, the add could succeed and the test would show nothing.
    baza::File other(path(), nullptr);
    ASSERT_TRUE(other.open(baza::File::Mode::ReadWrite));
    ASSERT_EQ(other.lock(baza::LockKind::Exclusive, 0), baza::LockResult::Held);

    const session::Added added = clerk->add(makeRecord("EWA", "X", "2015-01-01", "SP 1", "1"), "1");
    EXPECT_EQ(added.result.outcome, baza::AddOutcome::Refused);
    ASSERT_EQ(added.notes.size(), 1u);
    EXPECT_EQ(added.notes[0].problem, baza::Problem::Busy);
    // Unlike SamePerson and NumberTaken, a busy file says nothing new about the records, so no
    // signal is sent.
    EXPECT_EQ(records.count(), 0);
    EXPECT_FALSE(clerk->savedSinceDayCopy());
    other.close();
}

// A change saves only over what was opened: another PC's change in between, or a key that became another
// application's, is said and nothing is written.
TEST_F(RegisterSessionTest, ChangeOutcomesGuardWhatWasOpened)
{
    writeDatabase(
        path(), "tajne",
        {makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1"), makeRecord("EWA", "X", "2015-01-01", "SP 1", "2")},
        "2");
    std::unique_ptr<RegisterSession> clerk = logIn();
    // The record as opened is the baseline that change() compares with the file, so it is kept
    // untouched while a copy of its values is edited.
    const session::Opened opened = clerk->open(annaKey, 0);
    ASSERT_EQ(opened.record.status, baza::OpenStatus::Found);
    baza::RecordValues values = baza::recordValues(opened.record.record);

    values.remarks = "UWAGI";
    const baza::RecordKey ewaKey{"EWA", "X", "2015-01-01", "SP 1"};
    // EWA's key belongs to record 2 and is Taken. ANNA's own key is Free, since the record being
    // changed does not stand in its own way.
    EXPECT_EQ(clerk->checkKey(annaKey, ewaKey, "1").check, session::KeyCheck::Taken);
    EXPECT_EQ(clerk->checkKey(annaKey, annaKey, "1").check, session::KeyCheck::Free);
    EXPECT_EQ(clerk->change(annaKey, opened.record.record, "1", values).outcome, baza::ChangeOutcome::Changed);
    EXPECT_EQ(baza::fieldText(readAllRecords(path()).at(0).remarks), "UWAGI");

    // What this PC opened is no longer what the file holds.
    values.remarks = "INNE";
    // The baseline still lacks the remarks saved by the change above, so this session's own save
    // plays the other PC's part.
    EXPECT_EQ(clerk->change(annaKey, opened.record.record, "1", values).outcome, baza::ChangeOutcome::ChangedElsewhere);
    EXPECT_EQ(baza::fieldText(readAllRecords(path()).at(0).remarks), "UWAGI");

    // Opened afresh so that the baseline matches the file again, which leaves the key as the only
    // ground for refusal.
    const session::Opened again = clerk->open(annaKey, 0);
    baza::RecordValues toEwa = baza::recordValues(again.record.record);
    // Birth date and school already equal EWA's, so the two names are enough to reach her key.
    toEwa.firstName = "EWA";
    toEwa.lastName = "X";
    EXPECT_EQ(clerk->change(annaKey, again.record.record, "1", toEwa).outcome, baza::ChangeOutcome::KeyTaken);
}

TEST_F(RegisterSessionTest, SchoolChangesKeepWhatAnotherPcSavedAndAnnounceTheList)
{
    writeDatabase(path(), "tajne", {}, "0");
    std::unique_ptr<RegisterSession> clerk = logIn();
    QSignalSpy schools(clerk.get(), &RegisterSession::schoolsChanged);
    // Another PC saved its school after this login.
    writeSchoolList(dir.path() + "szkoly.dbp", {"SP 2"});

    // The session logged in before SP 2 was saved, yet the result holds both names: the edit is
    // applied to the list as it is on disk now, not to the one read at login.
    const session::SchoolsChanged added = clerk->changeSchools([](SchoolNames& list) {
        list.insert("SP 1");
        return true;
    });
    EXPECT_EQ(added.outcome, baza::SchoolChangeOutcome::Saved);
    EXPECT_EQ(clerk->schools().names(), QStringList({"SP 1", "SP 2"}));
    EXPECT_EQ(schools.count(), 1);
    // Returning false calls the save off. SP 1 is already there from the first edit, so the
    // outcome is NotApplied and the file keeps both names.
    const session::SchoolsChanged again = clerk->changeSchools([](SchoolNames& list) {
        if (list.indexOf("SP 1") >= 0)
            return false;
        list.insert("SP 1");
        return true;
    });
    EXPECT_EQ(again.outcome, baza::SchoolChangeOutcome::NotApplied);
    EXPECT_EQ(schoolFile(dir.path() + "szkoly.dbp"), (std::vector<std::string>{"SP 1", "SP 2"}));
}

} // namespace

namespace {

// The counts and the full export go to the clerk only: they show what is in every application.
TEST_F(RegisterSessionTest, StatisticsAndTheFullExportAreTheClerksOnly)
{
    writeDatabase(
        path(), "tajne",
        {makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1"), makeRecord("EWA", "X", "2015-01-01", "SP 2", "2")},
        "2");
    // The guest's session stays open while the clerk logs in, so two sessions share one database
    // file here.
    std::unique_ptr<RegisterSession> guest = logIn("zle");
    EXPECT_EQ(guest->statistics("2026").refused, Refusal::Guest);
    std::unique_ptr<RegisterSession> clerk = logIn();
    const session::Counted counted = clerk->statistics("2026");
    // A count is used only after both checks: refused tells whether it was made at all, complete
    // whether it covered everything.
    EXPECT_EQ(counted.refused, Refusal::None);
    EXPECT_TRUE(counted.statistics.complete);
    EXPECT_EQ(counted.statistics.total, 2);
}

} // namespace
