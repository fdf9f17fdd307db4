/*
 * Checks the two ways a day's backup is made: backUpToday at login, which keeps an existing copy
 * of that day, and backUpTodaysWork, which replaces it. Both write into a dated folder under
 * "kopie/" and return a warning, where an empty QString means success. The tests build a data
 * folder, change it between calls, and then compare bytes, folder entries and warning texts with
 * what should be there. The later tests make chosen file steps fail, or fork child processes that
 * act as other PCs sharing the data folder. The warning texts are matched word for word, so
 * rewording a message means changing it here too.
 */
#include <QDate>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "session/daily_copy.h"
#include "session/app_state.h"
#include "storage/file.h"
#include "storage/journal.h"
#include "storage/record_store.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {

// Gives each test its own temporary data folder with one database and a school list. The order of
// the members matters: dataDir is built from dir.path(), so dir has to be declared before it. The
// date is fixed, so the day folders' names don't depend on the clock.
struct BackupTest : ::testing::Test
{
    BackupTest()
    {
        std::filesystem::create_directory(dataDir);
        writeDatabase(dataDir + "2007.dbx", "tajne", {makeRecord("ADAM", "NOWAK", "2001-01-01", "SP1", "1")});
        writeBytes(dataDir + "szkoly.dbp", "lista szkol\r\n");
    }
    // The result must end in a slash, because the tests append file names to it directly.
    std::string day(const QDate& date) const { return session::backupFolder(dataDir, date); }
    std::string dayName(const QDate& date) const { return date.toString("yyyy-MM-dd").toStdString(); }
    void makeOldDays(const QDate& first, int count)
    {
        // Makes count consecutive days, the first one included. With today at 2026-12-15,
        // makeOldDays(today.addDays(-30), 30) gives 2026-11-15 to 2026-12-14, so today itself is
        // still without a folder. The contents differ from a real database, so an old copy can't
        // be mistaken for a new one.
        for (int i = 0; i < count; ++i) {
            std::filesystem::create_directories(day(first.addDays(i)));
            writeBytes(day(first.addDays(i)) + "2007.dbx", "stara kopia");
        }
    }
    std::vector<std::string> days() const { return folderEntries(dataDir + "kopie/"); }
    // A database big enough to be copied in several pieces.
    void writeLargeDatabase(int records)
    {
        writeDatabase(dataDir + "2007.dbx", "tajne",
                      std::vector<baza::RequestRecord>(static_cast<std::size_t>(records),
                                                       makeRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1")));
    }

    TempDir dir;
    std::string dataDir = dir.path() + "data/";
    QDate today{2026, 12, 15};
};

// The permission bits in octal, as ls and chmod show them; "none" when there is no such file.
std::string modeOf(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return "none";
    char text[8];
    // The mask drops the file type and keeps the set-group-ID bit along with the permissions: a
    // folder with mode 042750 gives "2750", a file with 0100640 gives "0640". Four digits and the
    // closing zero fit in the buffer.
    std::snprintf(text, sizeof(text), "%04o", info.st_mode & 07777);
    return text;
}

std::string octal(unsigned mode)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%04o", mode);
    return text;
}

// Child processes that are killed and waited for when the test ends, however it ends.
struct Children
{
    // Only positive pids may be signalled: startChild gives -1 when fork fails, and kill with -1
    // or 0 would reach many processes at once. A test that has already waited for a child sets its
    // entry to 0, because the system may since have given that pid to another process. The waitpid
    // leaves no zombie behind.
    ~Children()
    {
        for (const pid_t pid : pids)
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
    }
    std::vector<pid_t> pids;
};

// Runs work in a child process that never returns into the test runner; work's result is its exit code.
pid_t startChild(const std::function<int()>& work)
{
    // The child leaves through _exit, so neither the fixture's destructor nor the exit handlers
    // run in it. Otherwise the child would delete the temporary folder that the parent is still
    // using, and could print the test runner's buffered output a second time.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(work());
    return pid;
}

// Blocks until the child has ended and also reaps it. A child ended by a signal has no exit code
// and gives -1.
int exitCodeOf(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The names in a day folder that are not one of the copies: temporaries, whoever left them.
std::vector<std::string> strayEntries(const std::string& folder)
{
    // The journal's copy counts as a copy here, so a test that must not find one has to check for
    // it separately.
    const std::set<std::string> copies = {"2007.dbx", "2008.dbx", "szkoly.dbp", "2007.dbx.dziennik"};
    std::vector<std::string> stray;
    for (const std::string& name : folderEntries(folder))
        if (!copies.count(name))
            stray.push_back(name);
    return stray;
}

// The names that a warning says are new copies in the day folder.
std::set<std::string> newCopiesIn(const QString& warning)
{
    // Reads the list back out of the message. The line "Nowe kopie w tym folderze: 2007.dbx,
    // szkoly.dbp." loses its lead and its final full stop, and is then split into the two names. A
    // warning without such a line, or an empty one, gives an empty set.
    const QString lead = QStringLiteral("Nowe kopie w tym folderze: ");
    std::set<std::string> names;
    for (const QString& line : warning.split(QLatin1Char('\n')))
        if (line.startsWith(lead) && line.endsWith(QLatin1Char('.')))
            for (const QString& name : line.mid(lead.size()).chopped(1).split(QStringLiteral(", ")))
                names.insert(name.toStdString());
    return names;
}

} // namespace

TEST_F(BackupTest, FirstLoginOfTheDayCopiesBothFilesByteForByte)
{
    EXPECT_EQ(session::backUpToday(dataDir, "2007.dbx", today), QString());
    // The whole listing is compared, so a leftover temporary or an unexpected journal copy would
    // fail the test too.
    EXPECT_EQ(folderEntries(day(today)), (std::vector<std::string>{"2007.dbx", "szkoly.dbp"}));
    EXPECT_EQ(readBytes(day(today) + "2007.dbx"), readBytes(dataDir + "2007.dbx"));
    EXPECT_EQ(readBytes(day(today) + "szkoly.dbp"), readBytes(dataDir + "szkoly.dbp"));
    // The folder of copies is never offered as a database.
    EXPECT_EQ(listDatabases(dataDir), std::vector<std::string>{"2007.dbx"});
}

TEST_F(BackupTest, OneCopyPerDayAndDatabase)
{
    const std::string first = readBytes(dataDir + "2007.dbx");
    ASSERT_EQ(session::backUpToday(dataDir, "2007.dbx", today), QString());
    // Emptying the database between the two calls makes a second copy visible: had the repeated
    // login copied again, the day's file would no longer equal the bytes saved in first.
    writeDatabase(dataDir + "2007.dbx", "tajne", {});
    writeDatabase(dataDir + "2008.dbx", "tajne", {});
    EXPECT_EQ(session::backUpToday(dataDir, "2007.dbx", today), QString());
    EXPECT_EQ(readBytes(day(today) + "2007.dbx"), first);
    // Another database logged in to the same day gets its own copy.
    EXPECT_EQ(session::backUpToday(dataDir, "2008.dbx", today), QString());
    EXPECT_EQ(folderEntries(day(today)), (std::vector<std::string>{"2007.dbx", "2008.dbx", "szkoly.dbp"}));
    // The next day has no copy yet, so this call takes the emptied database, while the previous
    // day's folder stays beside it.
    EXPECT_EQ(session::backUpToday(dataDir, "2007.dbx", today.addDays(1)), QString());
    EXPECT_EQ(readBytes(day(today.addDays(1)) + "2007.dbx"), readBytes(dataDir + "2007.dbx"));
    EXPECT_EQ(days().size(), 2u);
}

TEST_F(BackupTest, EveryCopyOfADatabaseTakesTheSchoolListOfItsMoment)
{
    ASSERT_EQ(session::backUpToday(dataDir, "2007.dbx", today), QString());
    // Another PC changes the list; then 2008 is logged in to for the first time today.
    writeBytes(dataDir + "szkoly.dbp", "lista po poludniu\r\n");
    writeDatabase(dataDir + "2008.dbx", "tajne", {});
    EXPECT_EQ(session::backUpToday(dataDir, "2008.dbx", today), QString());
    // Unlike a database's copy, the list's copy is replaced by a later login on the same day, as
    // long as that login makes a new database copy. The list in the folder therefore belongs to
    // the most recent copy, not to the first.
    EXPECT_EQ(readBytes(day(today) + "szkoly.dbp"), "lista po poludniu\r\n");
    EXPECT_EQ(readBytes(day(today) + "2008.dbx"), readBytes(dataDir + "2008.dbx"));

    // The copy after the day's work replaces both of its database's day copies.
    writeBytes(dataDir + "szkoly.dbp", "lista wieczorem\r\n");
    writeDatabase(dataDir + "2007.dbx", "tajne", {makeRecord("EWA", "LIS", "2002-02-02", "SP2", "2")});
    EXPECT_EQ(session::backUpTodaysWork(dataDir, "2007.dbx", today), QString());
    EXPECT_EQ(readBytes(day(today) + "szkoly.dbp"), "lista wieczorem\r\n");
    EXPECT_EQ(readBytes(day(today) + "2007.dbx"), readBytes(dataDir + "2007.dbx"));
    EXPECT_EQ(strayEntries(day(today)), std::vector<std::string>{});
}

TEST_F(BackupTest, TheThirtyFirstDayRemovesTheOldestOnly)
{
    // Thirty earlier days and today's new folder make 31, one more than is kept, so 2026-11-15 has
    // to go and 2026-11-16 becomes the oldest.
    makeOldDays(today.addDays(-30), 30);
    std::filesystem::create_directories(dataDir + "kopie/moje");
    writeBytes(dataDir + "kopie/notatka.txt", "x");
    EXPECT_EQ(session::backUpToday(dataDir, "2007.dbx", today), QString());
    const std::vector<std::string> kept = days();
    // The 30 days plus the folder "moje" and the file "notatka.txt": entries whose names are not
    // dates are neither removed nor counted as days.
    EXPECT_EQ(kept.size(), 30u + 2u);
    // Relies on the sorted listing: dates in the form yyyy-MM-dd sort by age, and digits come
    // before the letters of the other two names.
    EXPECT_EQ(kept.front(), today.addDays(-29).toString("yyyy-MM-dd").toStdString());
    EXPECT_TRUE(fileExists(day(today) + "2007.dbx"));
    EXPECT_TRUE(fileExists(dataDir + "kopie/moje"));
    EXPECT_TRUE(fileExists(dataDir + "kopie/notatka.txt"));
}

TEST_F(BackupTest, RotationKeepsTheNewFolderAndDaysAfterToday)
{
    struct Days
    {
        // A range of day folders relative to today: {-32, 32} covers -32 to -1, and {1, 8} covers
        // tomorrow to the eighth day after today.
        int first; // days from today
        int count;
    };
    struct Case
    {
        const char* what;
        std::vector<Days> existing;
        std::set<int> removed; // days from today
    };
    // The limit of 30 covers today and the 29 newest days before it. With folders -40 to -1, days
    // -29 to -1 stay and the 11 from -40 to -30 go. In the last case the eight later folders don't
    // use up any of the 29 places, so just -32, -31 and -30 go. If later days counted, a PC with a
    // slow clock could delete the folder it had just made.
    const std::vector<Case> cases = {
        {"40 earlier days: today and the 29 newest before it stay",
         {{-40, 40}},
         {-40, -39, -38, -37, -36, -35, -34, -33, -32, -31, -30}},
        {"a PC whose clock is behind: every later folder stays, and so does the one just made", {{100, 35}}, {}},
        {"days on both sides of today: the later ones neither go nor count", {{-32, 32}, {1, 8}}, {-32, -31, -30}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dataDir + "kopie");
        // Today's folder is expected in each case, since the call makes it, followed by the
        // existing days that are not listed as removed. The comparison below uses the full set, so
        // one folder too many fails just as one too few does.
        std::set<std::string> expected = {dayName(today)};
        for (const Days& d : c.existing) {
            makeOldDays(today.addDays(d.first), d.count);
            for (int i = d.first; i < d.first + d.count; ++i)
                if (!c.removed.count(i))
                    expected.insert(dayName(today.addDays(i)));
        }

        EXPECT_EQ(session::backUpToday(dataDir, "2007.dbx", today), QString()) << c.what;
        const std::vector<std::string> kept = days();
        EXPECT_EQ(std::set<std::string>(kept.begin(), kept.end()), expected) << c.what;
        EXPECT_TRUE(readBytes(day(today) + "2007.dbx") == readBytes(dataDir + "2007.dbx")) << c.what;
    }
}

TEST_F(BackupTest, NoSchoolListIsNoFailure)
{
    std::filesystem::remove(dataDir + "szkoly.dbp");
    // A missing list is not treated as a failed copy: there is no warning, and the database's copy
    // stands alone in the folder.
    EXPECT_EQ(session::backUpToday(dataDir, "2007.dbx", today), QString());
    EXPECT_EQ(folderEntries(day(today)), std::vector<std::string>{"2007.dbx"});
}

TEST_F(BackupTest, FailingCopyWarnsAndLosesNothing)
{
    const std::string database = readBytes(dataDir + "2007.dbx");
    struct Fault
    {
        const char* what;
        std::function<void(BackupTest&)> make;
    };
    // Both faults put a plain file where a folder is needed, which fails whatever rights the user
    // running the test has. The second one also sets up 30 earlier days, so that a rotation run in
    // spite of the failure would show as a missing day.
    const std::vector<Fault> faults = {
        {"the folder of copies is a file", [](BackupTest& t) { writeBytes(t.dataDir + "kopie", "plik"); }},
        {"the day's folder is a file",
         [](BackupTest& t) {
             t.makeOldDays(t.today.addDays(-30), 30);
             writeBytes(t.dataDir + "kopie/" + t.dayName(t.today), "plik");
         }},
    };
    for (const Fault& fault : faults) {
        std::filesystem::remove_all(dataDir + "kopie");
        fault.make(*this);
        // The trailing slash asks for a folder. Where "kopie" is a plain file there are no days to
        // list, so before stays empty and the comparison at the end of the round is skipped.
        const std::vector<std::string> before = fileExists(dataDir + "kopie/") ? days() : std::vector<std::string>{};
        const QString warning = session::backUpToday(dataDir, "2007.dbx", today);
        EXPECT_TRUE(warning.startsWith(QStringLiteral("Nie udało się zrobić dzisiejszej kopii zapasowej")))
            << fault.what;
        EXPECT_TRUE(warning.contains(QStringLiteral("można dalej pracować"))) << fault.what;
        EXPECT_EQ(readBytes(dataDir + "2007.dbx"), database) << fault.what;
        EXPECT_FALSE(fileExists(day(today) + "2007.dbx")) << fault.what;
        if (!before.empty()) {
            // Old days may go only once the new copy has succeeded; otherwise a run of failing
            // days would use up the good copies one by one.
            EXPECT_EQ(days(), before) << fault.what;
        }
    }
}

// The copy after the day's work fails in several real ways: the warning says what happened to the day folder, and
// nothing more.
TEST_F(BackupTest, AFailedCopyOfTheDaysWorkSaysWhatTheDayFolderHolds)
{
    struct Case
    {
        const char* what;
        std::function<void(BackupTest&)> make;
        QString cause;
        // The two flags are separate because they check different things: the first says which
        // bytes the day folder must hold, the second whether the warning claims that the earlier
        // copy was left unchanged.
        bool earlierDatabaseCopyStays;
        bool earlierCopyKeptSaid;
    };
    // In the first case nothing can be read, so the morning's copy stays and the warning says so.
    // In the second the database's copy has already gone in when the list fails, because a file
    // can't replace the folder that holds its name. The folder is then part new, and the warning
    // must name 2007.dbx as new instead of saying that nothing changed.
    const std::vector<Case> cases = {
        {"the database is gone", [](BackupTest& t) { std::filesystem::remove(t.dataDir + "2007.dbx"); },
         QStringLiteral("2007.dbx: nie ma takiego pliku."), true, true},
        {"the school list's copy cannot go in: a folder holds its name",
         [](BackupTest& t) {
             std::filesystem::remove(t.day(t.today) + "szkoly.dbp");
             std::filesystem::create_directories(t.day(t.today) + "szkoly.dbp/x");
         },
         QStringLiteral("szkoly.dbp: "), false, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dataDir + "kopie");
        writeDatabase(dataDir + "2007.dbx", "tajne", {makeRecord("ADAM", "NOWAK", "2001-01-01", "SP1", "1")});
        ASSERT_EQ(session::backUpToday(dataDir, "2007.dbx", today), QString());
        const std::string morning = readBytes(day(today) + "2007.dbx");
        writeDatabase(dataDir + "2007.dbx", "tajne", {makeRecord("EWA", "LIS", "2002-02-02", "SP2", "2")});
        c.make(*this);
        // Empty when the case has removed the database; the check that the data is untouched is
        // then skipped, as there is no file to compare.
        const std::string evening = fileExists(dataDir + "2007.dbx") ? readBytes(dataDir + "2007.dbx") : "";

        const QString warning = session::backUpTodaysWork(dataDir, "2007.dbx", today);
        EXPECT_TRUE(warning.startsWith(QStringLiteral("Nie udało się dopisać dzisiejszej pracy do kopii zapasowej")))
            << c.what << ": " << warning.toStdString();
        EXPECT_TRUE(warning.contains(c.cause)) << c.what << ": " << warning.toStdString();
        EXPECT_TRUE(warning.contains(QStringLiteral("Dane w bazie nie zostały naruszone."))) << c.what;
        // This sentence belongs to the login warning, which is shown before the work starts; the
        // warning after the day's work must not carry it.
        EXPECT_FALSE(warning.contains(QStringLiteral("można dalej pracować"))) << c.what;
        EXPECT_EQ(warning.contains(QStringLiteral("Kopia zrobiona wcześniej tego dnia została bez zmian.")),
                  c.earlierCopyKeptSaid)
            << c.what;
        // The full stop straight after 2007.dbx is part of the match, so the text also shows that
        // the school list, whose copy failed, is not named as new.
        EXPECT_EQ(warning.contains(QStringLiteral("Nowe kopie w tym folderze: 2007.dbx.")), !c.earlierDatabaseCopyStays)
            << c.what;
        EXPECT_TRUE(readBytes(day(today) + "2007.dbx") == (c.earlierDatabaseCopyStays ? morning : evening)) << c.what;
        if (!evening.empty()) {
            EXPECT_TRUE(readBytes(dataDir + "2007.dbx") == evening) << c.what;
        }
        EXPECT_EQ(strayEntries(day(today)), std::vector<std::string>{}) << c.what;
    }
}

// Another PC in the middle of a long save: the copy waits, then gives up and says so; the morning's copy stays.
TEST_F(BackupTest, ACopyThatFindsTheDatabaseBusyKeepsTheEarlierCopy)
{
    ASSERT_EQ(session::backUpToday(dataDir, "2007.dbx", today), QString());
    const std::string morning = readBytes(day(today) + "2007.dbx");
    writeDatabase(dataDir + "2007.dbx", "tajne", {makeRecord("EWA", "LIS", "2002-02-02", "SP2", "2")});
    // The writer and the copy run in the same process here, so the lock has to belong to the
    // opened file. A lock owned by the process would not stop the copy, and the test would see a
    // success. The writer must stay open until the copy has returned, since closing it would
    // release the lock.
    baza::File writer(dataDir + "2007.dbx", nullptr);
    ASSERT_TRUE(writer.open(baza::File::Mode::ReadWrite));
    ASSERT_EQ(writer.lock(baza::LockKind::Exclusive, 0), baza::LockResult::Held);

    const QString warning = session::backUpTodaysWork(dataDir, "2007.dbx", today, {}, {nullptr, 50});
    EXPECT_TRUE(warning.contains(QStringLiteral("2007.dbx: plik jest zajęty na innym stanowisku.")))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("Kopia zrobiona wcześniej tego dnia została bez zmian.")));
    EXPECT_TRUE(readBytes(day(today) + "2007.dbx") == morning);
    EXPECT_EQ(strayEntries(day(today)), std::vector<std::string>{});
}

// Every file step of the copy after the day's work fails in turn: each time the warning is true to the day folder,
// whose copies are each the morning's or the evening's, whole, and the data is as it was.
TEST_F(BackupTest, EveryFailedStepLeavesWholeCopiesAndATrueWarning)
{
    // The second pass adds a pending journal, so a third file has to go into the folder along with
    // the other two.
    for (const bool journalPending : {false, true}) {
        std::filesystem::remove_all(dataDir + "kopie");
        writeDatabase(dataDir + "2007.dbx", "tajne", {makeRecord("ADAM", "NOWAK", "2001-01-01", "SP1", "1")});
        writeBytes(dataDir + "szkoly.dbp", "rano\r\n");
        ASSERT_EQ(session::backUpToday(dataDir, "2007.dbx", today), QString());
        const std::map<std::string, std::string> morning = {{"2007.dbx", readBytes(day(today) + "2007.dbx")},
                                                            {"szkoly.dbp", "rano\r\n"}};
        writeDatabase(dataDir + "2007.dbx", "tajne",
                      {makeRecord("ADAM", "NOWAK", "2001-01-01", "SP1", "1"),
                       makeRecord("EWA", "LIS", "2002-02-02", "SP2", "2")});
        // The journal is written after the morning's copy, so the morning set has none, and an
        // unchanged folder must not contain one either.
        if (journalPending) {
            ASSERT_TRUE(writeJournalOf(dataDir + "2007.dbx", {{1, makeRecord("EWA", "LIS", "2002-02-02", "SP2", "2"),
                                                               makeRecord("EWA", "LIS", "2002-02-02", "SP3", "2")}}));
        }
        writeBytes(dataDir + "szkoly.dbp", "wieczorem\r\n");
        std::map<std::string, std::string> evening = {{"2007.dbx", readBytes(dataDir + "2007.dbx")},
                                                      {"szkoly.dbp", "wieczorem\r\n"}};
        if (journalPending)
            evening["2007.dbx.dziennik"] = readBytes(dataDir + "2007.dbx.dziennik");

        bool ranWhole = false;
        int failedRounds = 0;
        // Round n makes the n-th file step fail. The loop ends with the first round whose copy
        // takes fewer steps than failAt, which means that no fault was reached. If a copy takes 25
        // steps, rounds 1 to 25 each hit one, and round 26 counts 25 < 26 and is the whole run.
        // The limit of 100 stops the loop should that never happen, and the check after the loop
        // then fails.
        for (int failAt = 1; !ranWhole && failAt < 100; ++failAt) {
            const std::string what = (journalPending ? "journal, step " : "step ") + std::to_string(failAt);
            // Each round starts from the morning's copies.
            std::filesystem::remove_all(day(today));
            std::filesystem::create_directories(day(today));
            for (const auto& [name, bytes] : morning)
                writeBytes(day(today) + name, bytes);
            // A new plan for each round, because it counts the steps of one copy; the count is
            // read after the call returns.
            baza::FaultPlan faults{failAt};
            const QString warning = session::backUpTodaysWork(dataDir, "2007.dbx", today, {}, {&faults, 50});
            ranWhole = faults.steps < failAt;
            const bool succeeded = warning.isEmpty();
            failedRounds += !succeeded;
            // Success is demanded only of the run without a fault. A faulted round may succeed as
            // well, but must then pass the same checks on the folder's contents.
            if (ranWhole) {
                EXPECT_TRUE(succeeded) << what << ": " << warning.toStdString();
            }
            for (const auto& [name, bytes] : evening)
                EXPECT_TRUE(readBytes(dataDir + name) == bytes) << what << ": " << name;
            EXPECT_EQ(strayEntries(day(today)), std::vector<std::string>{}) << what;
            const std::set<std::string> saidNew = newCopiesIn(warning);
            for (const auto& [name, bytes] : evening) {
                const std::string copy = fileExists(day(today) + name) ? readBytes(day(today) + name) : "";
                const bool isEvening = copy == bytes;
                // For a file without a morning copy, which here is the journal, the morning's
                // state means that no such file exists.
                const bool isMorning = morning.count(name) ? copy == morning.at(name) : !fileExists(day(today) + name);
                EXPECT_TRUE(isEvening || isMorning) << what << ": " << name;
                // Success means that each file is the evening's. The sentence about the unchanged
                // copy means that each is still the morning's. With any other warning the folder
                // may be mixed, but a changed file has to be named as new, and a file named as new
                // has to hold the evening's bytes.
                if (succeeded) {
                    EXPECT_TRUE(isEvening) << what << ": " << name;
                } else if (warning.contains(QStringLiteral("Kopia zrobiona wcześniej tego dnia została bez zmian."))) {
                    EXPECT_TRUE(isMorning) << what << ": " << name << "\n" << warning.toStdString();
                } else if (!isMorning) {
                    EXPECT_TRUE(saidNew.count(name)) << what << ": " << name << "\n" << warning.toStdString();
                }
                if (saidNew.count(name)) {
                    EXPECT_TRUE(isEvening) << what << ": " << name << "\n" << warning.toStdString();
                }
            }
            // A database's copy never stands beside a journal that is not its own.
            if (readBytes(day(today) + "2007.dbx") == evening["2007.dbx"]) {
                EXPECT_EQ(fileExists(day(today) + "2007.dbx.dziennik"), journalPending) << what;
                if (journalPending) {
                    EXPECT_TRUE(readBytes(day(today) + "2007.dbx.dziennik") == evening["2007.dbx.dziennik"]) << what;
                }
            }
            if (!succeeded) {
                EXPECT_TRUE(warning.startsWith(QStringLiteral("Nie udało się dopisać dzisiejszej pracy"))) << what;
                EXPECT_TRUE(warning.contains(QStringLiteral("Dane w bazie nie zostały naruszone."))) << what;
            }
        }
        EXPECT_TRUE(ranWhole);
        // Every open, lock, size, read, write, sync and rename of the copy has failed once.
        EXPECT_GE(failedRounds, journalPending ? 26 : 19);
    }
}

// A pending journal beside the database goes into the day folder with it, so the copy and its journal together are
// the database as the interrupted change leaves it; a copy without one leaves no journal of an earlier copy behind.
TEST_F(BackupTest, APendingJournalIsCopiedWithTheDatabase)
{
    const baza::RequestRecord before = makeRecord("EWA", "LIS", "2002-02-02", "SP2", "2");
    const baza::RequestRecord after = makeRecord("EWA", "LIS", "2002-02-02", "SP3", "2");
    const std::string database = dataDir + "2007.dbx";
    writeDatabase(database, "tajne", {makeRecord("ADAM", "NOWAK", "2001-01-01", "SP1", "1"), before});
    ASSERT_TRUE(writeJournalOf(database, {{1, before, after}}));
    // The crash came half-way through writing the record.
    const std::string afterBytes = recordBytes(after);
    std::string torn = readBytes(database);
    // Record 1 is the second in the file, after ADAM. Its first half gets the new bytes and the
    // second half keeps the old ones; the replaced length equals the inserted length, so the
    // file's size and the other record stay as they were.
    torn.replace(baza::recordOffset(1), afterBytes.size() / 2, afterBytes.substr(0, afterBytes.size() / 2));
    writeBytes(database, torn);
    const std::string journal = readBytes(baza::journalPath(database));

    ASSERT_EQ(session::backUpToday(dataDir, "2007.dbx", today), QString());
    // The copy takes the torn record as it is and doesn't repair it. That is enough, because the
    // journal beside it holds what is needed to complete the change.
    EXPECT_TRUE(readBytes(day(today) + "2007.dbx") == torn);
    EXPECT_TRUE(readBytes(day(today) + "2007.dbx.dziennik") == journal);
    // The data itself is left for the next operation to complete.
    EXPECT_TRUE(readBytes(database) == torn);
    EXPECT_TRUE(readBytes(baza::journalPath(database)) == journal);

    // Restored, the copy and its journal give the completed change.
    TempDir restored;
    std::filesystem::copy(day(today), restored.path(), std::filesystem::copy_options::recursive);
    RecordingNotices notices;
    std::vector<std::string> records;
    // Reading is what plays the journal back, so the restored folder needs no separate repair
    // step. The callback must see record 1 with all of its new bytes and not the torn mixture.
    ASSERT_EQ(baza::readAll({restored.file("2007.dbx"), notices},
                            [&](const baza::RequestRecord& r) { records.push_back(recordBytes(r)); }),
              baza::Walked::Whole);
    EXPECT_TRUE(records == (std::vector<std::string>{recordBytes(makeRecord("ADAM", "NOWAK", "2001-01-01", "SP1", "1")),
                                                     afterBytes}));
}

TEST_F(BackupTest, AJournalCopyOfAnEarlierCopyGoesWhenTheJournalHasBeenPlayedBack)
{
    const std::string database = dataDir + "2007.dbx";
    const baza::RequestRecord before = makeRecord("EWA", "LIS", "2002-02-02", "SP2", "2");
    writeDatabase(database, "tajne", {before});
    ASSERT_TRUE(writeJournalOf(database, {{0, before, makeRecord("EWA", "LIS", "2002-02-02", "SP3", "2")}}));
    ASSERT_EQ(session::backUpToday(dataDir, "2007.dbx", today), QString());
    ASSERT_TRUE(fileExists(day(today) + "2007.dbx.dziennik"));

    // The next reader completes the change and removes the journal.
    RecordingNotices notices;
    // The records themselves don't matter here, so the callback is empty; the read is made for its
    // effect on the journal.
    ASSERT_EQ(baza::readAll({database, notices}, [](const baza::RequestRecord&) {}), baza::Walked::Whole);
    ASSERT_FALSE(fileExists(baza::journalPath(database)));
    EXPECT_EQ(session::backUpTodaysWork(dataDir, "2007.dbx", today), QString());
    // Were the old journal's copy still there, restoring this folder would play back a journal
    // that does not belong to the newer database copy.
    EXPECT_EQ(folderEntries(day(today)), (std::vector<std::string>{"2007.dbx", "szkoly.dbp"}));
    EXPECT_TRUE(readBytes(day(today) + "2007.dbx") == readBytes(database));
}

// Children's data: the copies and the folders made for them are open exactly as far as the database is, whatever
// the umask, and a folder keeps the office's group bit that it inherits.
TEST_F(BackupTest, CopiesAndTheirFoldersGetTheDatabasesPermissions)
{
    struct Case
    {
        unsigned database;
        unsigned umask;
        unsigned folder;
    };
    // The folder's mode is the database's with the right to enter added wherever reading is
    // allowed: 0640 gives 0750. The umasks are chosen to get in the way: under 077 a file created
    // with 0640 would end up as 0600, and under 022 one created with the usual 0666 would be 0644,
    // too open for a database with 0600.
    const std::vector<Case> cases = {{0600, 022, 0700}, {0640, 077, 0750}, {0660, 027, 0770}, {0644, 077, 0755}};
    for (const Case& c : cases) {
        const std::string what = "database " + octal(c.database) + ", umask " + octal(c.umask);
        std::filesystem::remove_all(dataDir + "kopie");
        ::chmod(dataDir.c_str(), 02775);
        ::chmod((dataDir + "2007.dbx").c_str(), c.database);
        const std::string database = dataDir + "2007.dbx";
        // A journal without changes is enough here; it just makes the third kind of file appear in
        // the day folder.
        ASSERT_TRUE(writeJournalOf(database, {}));
        // The umask belongs to the whole process, so it is put back right after the call and
        // before an assertion can leave the test; otherwise later tests would run with it.
        const mode_t previous = ::umask(c.umask);
        const QString warning = session::backUpToday(dataDir, "2007.dbx", today);
        ::umask(previous);
        std::filesystem::remove(baza::journalPath(database));
        ASSERT_EQ(warning, QString()) << what;
        // The 02000 comes from the data folder, which was given 02775 above; on Linux a new folder
        // takes that bit from its parent. A chmod with the bare permissions could lose it, and the
        // expected text for 0750 is "2750".
        EXPECT_EQ(modeOf(dataDir + "kopie"), octal(02000 | c.folder)) << what;
        EXPECT_EQ(modeOf(day(today)), octal(02000 | c.folder)) << what;
        for (const char* name : {"2007.dbx", "2007.dbx.dziennik", "szkoly.dbp"})
            EXPECT_EQ(modeOf(day(today) + name), octal(c.database)) << what << ": " << name;
    }
}

// Several PCs logging in for the first time of the day at once: each round starts them together on a fresh folder
// of copies, and the test reads the copies' names all the while. No PC may be told that its copy failed, and every
// copy ever found under its name must be whole.
TEST_F(BackupTest, SeveralPcsMakingTheDaysCopyAtOnceGiveOneWholeCopyAndNoWarning)
{
    constexpr int rounds = 20;
    constexpr int pcs = 4;
    writeLargeDatabase(3000); // about 2.9 MB: several pieces each
    const std::map<std::string, std::string> sources = {{"2007.dbx", readBytes(dataDir + "2007.dbx")},
                                                        {"szkoly.dbp", readBytes(dataDir + "szkoly.dbp")}};
    // The counters run over all the rounds and are checked once at the end, so a fault that shows
    // up in a few rounds is reported with its frequency instead of ending the test at its first
    // occurrence.
    int falseWarnings = 0;
    int roundsWithAWarning = 0;
    int partialCopies = 0;
    int looks = 0;
    int missingCopies = 0;
    int leftOvers = 0;
    std::string example;
    for (int round = 0; round < rounds; ++round) {
        std::filesystem::remove_all(dataDir + "kopie");
        // The pipe is the starting gate. No byte is ever written: the children block in read until
        // the last write end is closed, and then all see the end of the pipe together. Each child
        // therefore has to close its own inherited write end first, or it would keep the gate shut
        // for itself and the others.
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> children;
        for (int pc = 0; pc < pcs; ++pc)
            children.push_back(startChild([&, pc] {
                ::close(start[1]);
                char go = 0;
                [[maybe_unused]] const auto got = ::read(start[0], &go, 1); // ends when the parent lets all go
                const QString warning = session::backUpToday(dataDir, "2007.dbx", today);
                // The child's memory is not shared with the parent, so the text goes through a
                // file with the PC's number in its name, and the exit code says whether there was
                // one.
                if (!warning.isEmpty())
                    writeBytes(dir.path() + "warning" + std::to_string(pc), warning.toStdString());
                return warning.isEmpty() ? 0 : 1;
            }));
        ::close(start[0]);
        ::close(start[1]);
        int warned = 0;
        // Polls instead of waiting: WNOHANG returns at once while a child is still running, so the
        // copies are read again and again during the race. A child that has ended is set to 0, so
        // it isn't waited for or counted twice.
        for (std::size_t running = children.size(); running > 0;) {
            for (const auto& [name, bytes] : sources)
                if (fileExists(day(today) + name)) {
                    ++looks;
                    partialCopies += readBytes(day(today) + name) != bytes;
                }
            int status = 0;
            for (pid_t& child : children)
                if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
                    // A child that crashed counts as warned too, although it may have left no
                    // text.
                    warned += !WIFEXITED(status) || WEXITSTATUS(status) != 0;
                    child = 0;
                    --running;
                }
        }
        falseWarnings += warned;
        roundsWithAWarning += warned > 0;
        for (int pc = 0; pc < pcs; ++pc) {
            const std::string file = dir.path() + "warning" + std::to_string(pc);
            if (fileExists(file) && example.empty())
                example = readBytes(file);
            // Removed after each round, so that a text from an earlier round isn't taken for a new
            // one.
            std::filesystem::remove(file);
        }
        // The last look comes when all the children have ended, so a missing copy is now an error;
        // during the race it was merely not there yet.
        for (const auto& [name, bytes] : sources) {
            if (!fileExists(day(today) + name))
                ++missingCopies;
            else
                partialCopies += readBytes(day(today) + name) != bytes;
        }
        leftOvers += static_cast<int>(strayEntries(day(today)).size());
    }
    std::printf("%d rounds of %d PCs: %d false warnings (in %d rounds), %d partial copies (%d looks while copying and "
                "one after each round), %d copies missing, %d files left over\n",
                rounds, pcs, falseWarnings, roundsWithAWarning, partialCopies, looks, missingCopies, leftOvers);
    EXPECT_EQ(falseWarnings, 0) << "in " << roundsWithAWarning << " of " << rounds << " rounds; e.g. " << example;
    EXPECT_EQ(partialCopies, 0);
    EXPECT_EQ(missingCopies, 0);
    EXPECT_EQ(leftOvers, 0);
}

// A PC killed while copying leaves its temporary behind; the next copy removes it, but never the temporary of a PC
// that is still copying. The names say whose they are.
TEST_F(BackupTest, ACrashedPcsTemporaryIsRemovedAndALiveOnesIsNot)
{
    writeLargeDatabase(3000);
    ASSERT_EQ(session::backUpToday(dataDir, "2007.dbx", today), QString());
    // Each child stops after its first piece, tells the parent, and waits to be killed.
    const auto stoppedCopy = [&](int(&told)[2]) {
        return startChild([&] {
            // Stops in the middle of a file, when part of it is written and its temporary exists.
            // A database copied in a single piece would go from 0 straight to total without
            // stopping, and the parent, which holds the write end of the pipe itself, would then
            // wait in read forever. That is why the large database is needed.
            const baza::CopyProgress stop = [&](std::uint64_t done, std::uint64_t total) {
                if (done == 0 || done == total)
                    return;
                [[maybe_unused]] const auto put = ::write(told[1], "x", 1);
                for (;;)
                    ::pause();
            };
            // The day's copy was already made above, so backUpToday would have nothing to do here;
            // backUpTodaysWork copies again.
            session::backUpTodaysWork(dataDir, "2007.dbx", today, stop);
            return 0;
        });
    };
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    char byte = 0;
    // Holds the pids from the moment the children start, so a failing ASSERT that leaves the test
    // early doesn't leave processes hanging in pause.
    Children children;
    // The live one first: the crashed one's copy starts by clearing what is abandoned, and must not clear it.
    const pid_t live = children.pids.emplace_back(stoppedCopy(told));
    ASSERT_EQ(::read(told[0], &byte, 1), 1);
    const pid_t crashed = children.pids.emplace_back(stoppedCopy(told));
    ASSERT_EQ(::read(told[0], &byte, 1), 1);
    ::kill(crashed, SIGKILL);
    // The exit code doesn't matter; the wait does. Until it is reaped, a killed child still exists
    // as a zombie and its pid still looks taken.
    exitCodeOf(crashed);
    children.pids.back() = 0;

    // Finds a temporary by the pid in its name. The dashes on both sides keep pid 123 from
    // matching "-1234-". An empty string means that there is none.
    const auto temporaryOf = [&](pid_t pid) {
        for (const std::string& name : strayEntries(day(today)))
            if (name.find("-" + std::to_string(pid) + "-") != std::string::npos)
                return name;
        return std::string();
    };
    // Both temporaries must be there before the next copy starts, or the checks on what it removes
    // and what it leaves would prove nothing.
    ASSERT_NE(temporaryOf(crashed), "");
    const std::string liveOne = temporaryOf(live);
    ASSERT_NE(liveOne, "");
    const std::string liveBytes = readBytes(day(today) + liveOne);

    EXPECT_EQ(session::backUpTodaysWork(dataDir, "2007.dbx", today), QString());
    EXPECT_EQ(strayEntries(day(today)), std::vector<std::string>{liveOne});
    // The name alone would not be enough: the live PC's file must also keep its bytes, so the
    // other copy neither emptied it nor wrote into it.
    EXPECT_TRUE(readBytes(day(today) + liveOne) == liveBytes);

    ::kill(live, SIGKILL);
    exitCodeOf(live);
    children.pids.front() = 0;
    ::close(told[0]);
    ::close(told[1]);
    // Now the second child is gone too, so its temporary has become an abandoned one, and the same
    // call that spared it before must remove it.
    EXPECT_EQ(session::backUpTodaysWork(dataDir, "2007.dbx", today), QString());
    EXPECT_EQ(strayEntries(day(today)), std::vector<std::string>{});
    EXPECT_TRUE(readBytes(day(today) + "2007.dbx") == readBytes(dataDir + "2007.dbx"));
}
