#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "register/add_page_fixture.h"
#include "register/busy_window.h"
#include "support/modal_answers.h"
#include "session/storage_texts.h"

using namespace testing_support;

namespace {

const QString added = QStringLiteral("Wniosek został dodany do bazy!!!");
const QString samePerson = QStringLiteral("Ta osoba już jest zarejestrowana!");
const QString numberTaken = QStringLiteral("Numer wniosku jest nieprawidłowy, już taki istnieje! Popraw numer.");

std::vector<baza::RequestRecord> twoStored()
{
    return {makeRecord("JAN", "KOWALSKI", "2000-05-06", "SP 1", "12"),
            makeRecord("ANNA", "NOWAK", "2001-01-01", "SP 2", "30")};
}

} // namespace

TEST_F(AddPageTest, SaveIntoANewDatabaseStoresTheRecordAndRefillsTheList)
{
    useDatabase({});
    const auto sizeBefore = fileSize();
    Entry entry;
    entry.firstName = QStringLiteral("ŁUCJA");
    entry.applicant = QStringLiteral("MATKA\nOJCIEC");
    entry.decision = QStringLiteral("Opinia");
    entry.examReason = QStringLiteral("Trudności w nauce");
    entry.district = QStringLiteral("Rejon 2");
    entry.status = QStringLiteral("Archiwum");
    fill(entry);

    // The user sees the new number and no busy window while the confirmation is up.
    QString labelAtConfirmation;
    bool busyAtConfirmation = true;
    w.dialogs.onBox([&](const Box&) {
        labelAtConfirmation = lastNumber()->text();
        busyAtConfirmation = w.busyWindow->isVisible();
    });
    pressSave();

    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"information", added}}));
    EXPECT_EQ(labelAtConfirmation, "57");
    EXPECT_FALSE(busyAtConfirmation);
    EXPECT_FALSE(w.busyWindow->isVisible());
    EXPECT_EQ(fileSize(), sizeBefore + 952);
    EXPECT_EQ(headerLastNumber(), "57");
    EXPECT_EQ(lastNumber()->text(), "57");

    const auto records = storedValues();
    ASSERT_EQ(records.size(), 1u);
    const baza::RecordValues& r = records[0];
    EXPECT_EQ(r.firstName, "\xA3UCJA");
    EXPECT_EQ(r.lastName, "KOWALSKI");
    EXPECT_EQ(r.applicant, "MATKA\r\nOJCIEC");
    EXPECT_EQ(r.birthDate, "2000-05-06");
    EXPECT_EQ(r.school, "SP 1");
    EXPECT_EQ(r.schoolClass, "IV");
    EXPECT_EQ(r.receivedDate, "2007-03-01");
    EXPECT_EQ(r.decision, "Opinia");
    EXPECT_EQ(r.examReason, "Trudno\x9C"
                            "ci w nauce");
    EXPECT_EQ(r.status, "Archiwum");
    EXPECT_EQ(r.district, "Rejon 2");
    EXPECT_EQ(r.attachments, "");
    EXPECT_EQ(r.remarks, "");
    EXPECT_EQ(storedNumbers(), std::vector<std::string>{"57"});

    ASSERT_EQ(list().rowCount(), 1);
    EXPECT_EQ(list().model()->row(0), (platform::ReportRow{"ŁUCJA", "KOWALSKI", "2000-05-06", "SP 1", "57"}));
    EXPECT_EQ(list().countLabel()->text(), "1");
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::AddTab);

    // The same child typed again is the same person.
    fill(entry);
    w.dialogs.clear();
    pressSave();
    EXPECT_EQ(w.dialogs.texts(), QStringList{samePerson});
    EXPECT_EQ(fileSize(), sizeBefore + 952);
}

TEST_F(AddPageTest, SamePersonComesBeforeATakenNumberAndNumbersAreTexts)
{
    const struct
    {
        const char* what;
        QString firstName;
        QString school;
        QString number;
        QString box;
    } cases[] = {
        {"same person, new number", "JAN", "SP 1", "40", samePerson},
        {"same person, taken number", "JAN", "SP 1", "30", samePerson},
        {"another person, taken number", "PIOTR", "SP 1", "30", numberTaken},
        {"another school is another person", "JAN", "SP 2", "13", added},
        {"012 is not 12", "PIOTR", "SP 1", "012", added},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useDatabase(twoStored(), "30");
        const auto sizeBefore = fileSize();
        Entry entry;
        entry.firstName = c.firstName;
        entry.school = c.school;
        entry.number = c.number;
        fill(entry);
        w.dialogs.clear();
        pressSave();
        EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"information", c.box}}));
        const bool stored = c.box == added;
        EXPECT_EQ(fileSize(), sizeBefore + (stored ? 952 : 0));
        EXPECT_EQ(headerLastNumber(), stored ? c.number.toStdString() : "30");
        EXPECT_EQ(lastNumber()->text(), stored ? c.number : "30");
        EXPECT_EQ(list().rowCount(), stored ? 3 : 2);
        EXPECT_EQ(list().countLabel()->text(), stored ? "3" : "2");
        EXPECT_FALSE(w.busyWindow->isVisible());
    }
}

TEST_F(AddPageTest, ClassIsStoredInTwoCharacters)
{
    const struct
    {
        QString typed;
        std::string stored;
    } cases[] = {{"iii", "II"}, {"iv", "IV"}, {"i", "I"}, {"-v", "-V"}, {"8", "8"}, {"v", "V"}};
    useDatabase({});
    int number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Entry entry;
        entry.firstName = QStringLiteral("DZIECKO") + QString(QChar('A' + number));
        entry.schoolClass = c.typed;
        entry.number = QString::number(number++);
        fill(entry);
        // The box takes no more than the record keeps: what the clerk sees is what is stored.
        EXPECT_EQ(edit("Edit3")->text(), QString::fromStdString(c.stored));
        w.dialogs.clear();
        pressSave();
        ASSERT_EQ(w.dialogs.texts(), QStringList{added});
        EXPECT_EQ(storedValues().back().schoolClass, c.stored);
    }
}

TEST_F(AddPageTest, SaveAfterASearchShowsTheWholeDatabaseAgain)
{
    for (const QString& number : {QStringLiteral("57"), QStringLiteral("30")}) {
        SCOPED_TRACE(number.toStdString());
        useDatabase(twoStored());
        // What a search leaves behind: one row and its count.
        list().clearRows();
        list().addListRow(twoStored()[1]);
        list().setCount(1);
        Entry entry;
        entry.firstName = QStringLiteral("PIOTR");
        entry.number = number;
        fill(entry);
        pressSave();
        const int expected = number == "57" ? 3 : 2;
        EXPECT_EQ(list().rowCount(), expected);
        EXPECT_EQ(list().countLabel()->text(), QString::number(expected));
        EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::AddTab);
    }
}

// The database is removed while the clerk works: one warning that names the file, the list and the typed
// application kept, and the program goes on.
TEST_F(AddPageTest, DeletedDatabaseSaysSoOnceAndKeepsTheListAndTheTypedApplication)
{
    useDatabase(twoStored(), "30");
    list().refillList();
    ASSERT_EQ(list().rowCount(), 2);
    fill(Entry{});
    ASSERT_EQ(std::remove(w.databasePath().c_str()), 0);

    pressSave();

    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"warning", storage_texts::wording(baza::Note(baza::Problem::Missing,
                                                                                               {}, databasePath()))}}));
    EXPECT_TRUE(w.dialogs.boxes[0].text.contains(QString::fromStdString(w.databasePath())));
    EXPECT_EQ(list().rowCount(), 2);
    EXPECT_EQ(lastNumber()->text(), "30");
    EXPECT_FALSE(w.busyWindow->isVisible());
    EXPECT_TRUE(w.registerWindow->isEnabled());
    EXPECT_EQ(edit("Edit1")->text(), "JAN");
}

// Every file step of the save fails once in turn: the page confirms exactly the saves that reached the file.
TEST_F(AddPageTest, AFailedFileStepNeverConfirmsASave)
{
    baza::FaultPlan plan;
    w.registerWindow->setFaultPlan(&plan);
    Entry entry;
    entry.firstName = QStringLiteral("PIOTR");
    bool sawRefusedAppend = false;
    bool sawFailedCheck = false;
    bool sawStoredWithNotice = false;
    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        useDatabase(twoStored(), "30");
        // A save that reached the file empties the page for the next child: each run types it again.
        fill(entry);
        plan = baza::FaultPlan{step, 0};
        w.dialogs.clear();
        pressSave();
        const QStringList texts = w.dialogs.texts();
        // A confirmation is the first box: a warning of the duplicate check stops the save before it.
        if (texts.contains(added)) {
            EXPECT_EQ(texts.first(), added);
            EXPECT_EQ(storedNumbers(), (std::vector<std::string>{"12", "30", "57"}));
            // Stored, but the header's number (or the close) failed after the record was synced: said so. A step
            // of the list's refill after the save gives the refill's own warning.
            const bool notice =
                texts.size() > 1 &&
                (texts[1].startsWith(storage_texts::wording(baza::Note(baza::Problem::NumberNotSaved))) ||
                 texts[1].startsWith(storage_texts::wording(baza::Note(baza::Problem::CloseFailed))));
            sawStoredWithNotice = sawStoredWithNotice || notice;
            if (texts.size() > 1 && !notice) {
                EXPECT_EQ(texts.mid(1), QStringList{QStringLiteral("Błąd zapisu/odczytu!")});
            }
            if (!notice) {
                EXPECT_EQ(headerLastNumber(), "57");
            }
            EXPECT_EQ(lastNumber()->text().toStdString(), headerLastNumber());
        } else {
            // Storage's warning, or the error report of a failed close.
            ASSERT_FALSE(texts.isEmpty());
            EXPECT_NE(w.dialogs.boxes.front().kind, "information");
            // The label shows the number that the file holds, whatever the step that failed.
            EXPECT_EQ(lastNumber()->text().toStdString(), headerLastNumber());
            if (w.dialogs.boxes.size() == 1 && w.dialogs.boxes[0].kind == "warning" &&
                w.dialogs.boxes[0].text.startsWith(QStringLiteral("Błąd zapisu/odczytu!\n")))
                sawRefusedAppend = true;
            if (w.dialogs.boxes == std::vector<Box>{{"warning", "Błąd zapisu!"}})
                sawFailedCheck = true;
        }
        EXPECT_FALSE(w.busyWindow->isVisible());
        // The run in which no step failed any more saves.
        if (plan.steps < step) {
            EXPECT_EQ(texts, QStringList{added});
            break;
        }
        ASSERT_LT(step, 200);
    }
    EXPECT_TRUE(sawFailedCheck);
    EXPECT_TRUE(sawRefusedAppend);
    EXPECT_TRUE(sawStoredWithNotice);
    w.registerWindow->setFaultPlan(nullptr);
}

// A damaged last record is warned about, but every whole record was checked: the save goes on and the new
// record takes the damaged one's place, in line with the others.
TEST_F(AddPageTest, APartialLastRecordIsWarnedAndOverwritten)
{
    useDatabase(twoStored(), "30");
    const std::string path = w.databasePath();
    writeBytes(path, readBytes(path) + std::string(300, 'x'));
    Entry entry;
    entry.firstName = QStringLiteral("PIOTR");
    fill(entry);
    pressSave();
    EXPECT_EQ(w.dialogs.texts(), (QStringList{"Błąd zapisu!", added}));
    EXPECT_EQ(readBytes(path).size(), 27u + 3 * 952u);
    EXPECT_EQ(storedNumbers(), (std::vector<std::string>{"12", "30", "57"}));
}

// A school name longer than the record's 20 characters is stored cut; the duplicate check compares the key as
// stored, so the same child is refused, and the show/change page saves over that one application.
TEST_F(AddPageTest, ALongSchoolNameStillFindsTheChildOnBothPages)
{
    const QString longSchool = QStringLiteral("ZESPÓŁ SZKÓŁ SPECJALNYCH NR 3");
    ASSERT_GT(longSchool.size(), 20);
    useDatabase({});
    w.registerWindow->schools().setNames({longSchool, QStringLiteral("SP 1")});
    Entry entry;
    entry.school = longSchool;
    fill(entry);
    pressSave();
    entry.number = QStringLiteral("58");
    fill(entry);
    pressSave();

    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"information", added}, {"information", samePerson}}));
    ASSERT_EQ(storedValues().size(), 1u);
    EXPECT_EQ(storedValues()[0].school, platform::toStored(longSchool.left(20)));

    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    doubleClickRow(0);
    ASSERT_EQ(w.registerWindow->activePage(), RegisterWindow::ShowTab);
    choose("ComboBox5", longSchool);
    retype("ed17", QStringLiteral("ZMIANA"));
    w.dialogs.clear();
    w.dialogs.answer(true);
    click("Button1");

    EXPECT_EQ(w.dialogs.texts(), QStringList{"Czy na pewno chcesz zapisać zmiany we wniosku?"});
    const auto records = storedValues();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].remarks, "ZMIANA");
    EXPECT_EQ(records[0].school, platform::toStored(longSchool.left(20)));
}

// Another PC holds the database: the save waits in a window that names the file. "Anuluj" there stores nothing and
// says nothing more (the list is not filled again, which would wait for the same lock), and the typed application
// stays to be saved again; when the other PC lets go while the window is up, the save goes through.
TEST_F(AddPageTest, AnAddWhileAnotherPcHoldsTheDatabaseWaitsInAWindowThatCanBeCancelled)
{
    useDatabase(twoStored(), "30");
    Entry entry;
    entry.firstName = QStringLiteral("PIOTR");
    fill(entry);
    auto otherPc = std::make_unique<baza::File>(w.databasePath(), nullptr);
    ASSERT_TRUE(otherPc->open(baza::File::Mode::ReadWrite));
    ASSERT_EQ(otherPc->lock(baza::LockKind::Exclusive, 0), baza::LockResult::Held);
    const auto sizeBefore = fileSize();
    QString waitText;
    whenLockWaitShows(&waitText);
    pressSave();
    EXPECT_TRUE(waitText.contains(QString::fromStdString(w.databaseFileName()) + " jest teraz używana na innym "
                                                                                 "stanowisku"))
        << waitText.toStdString();
    EXPECT_TRUE(w.dialogs.boxes.empty());
    EXPECT_EQ(fileSize(), sizeBefore);
    EXPECT_EQ(edit("Edit1")->text(), "PIOTR");
    EXPECT_FALSE(w.busyWindow->isVisible());

    waitText.clear();
    whenLockWaitShows(&waitText, [&] { otherPc.reset(); });
    pressSave();
    EXPECT_FALSE(waitText.isEmpty());
    EXPECT_EQ(w.dialogs.texts(), QStringList{added});
    EXPECT_EQ(fileSize(), sizeBefore + static_cast<qint64>(baza::recordSize));
}
