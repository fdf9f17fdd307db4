// The list page and the search when the database cannot be read whole: another PC holds it past the lock's wait,
// or a step of the walk fails. Nothing read in part leaves the program or is shown as done.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "register/list_page.h"
#include "register/record_pages_fixture.h"
#include "report/statistics_window.h"
#include "storage/file.h"
#include "storage/record_store.h"
#include "support/db_fixture.h"
#include "support/modal_answers.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"
#include "session/storage_texts.h"

using namespace testing_support;

namespace {

const std::string oldCsv = "stary plik\r\n";

// Closes every dialog that comes up as the active modal window (a file dialog, the print preview, its progress)
// and notes its class: where the program must refuse, none may come, and a test that fails does not hang on one.
class ModalCatcher
{
public:
    ModalCatcher()
    {
        m_timer.callOnTimeout([this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                shown.append(QString::fromLatin1(dialog->metaObject()->className()));
                dialog->reject();
            }
        });
        m_timer.start(20);
    }

    QStringList shown;

private:
    QTimer m_timer;
};

class PartialReadTest : public RecordPagesTest
{
protected:
    // Enough applications for a walk of several chunks, read a chunk ahead on a thread of its own; five KOWALSKI.
    void openLarge()
    {
        std::vector<baza::RequestRecord> records;
        for (int i = 0; i < 2100; ++i)
            records.push_back(makeRecord("ADAM", i % 500 == 7 ? "KOWALSKI" : "N" + std::to_string(i), "2001-01-01",
                                         "SP 1", std::to_string(i + 1)));
        openDatabase(records);
    }
    QString file(const char* name) const { return QString::fromStdString(w.dir.file(name)); }
    // The file dialog takes the name of a file that is there already, and replacing it is confirmed.
    void answerReplacing(const QString& path)
    {
        answerFileDialog(path);
        whenShown<QMessageBox>([](QMessageBox* box) {
            ASSERT_NE(box->button(QMessageBox::Yes), nullptr);
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
    }
    report::StatisticsWindow* statisticsWindow() const
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<report::StatisticsWindow*>(window); found && found->isVisible())
                return found;
        return nullptr;
    }
    // The text of the one box shown, which must be a warning; the boxes are cleared for the next step.
    QString onlyWarning()
    {
        const std::vector<Box> boxes = w.dialogs.boxes;
        w.dialogs.clear();
        EXPECT_EQ(boxes.size(), 1u);
        if (boxes.size() != 1)
            return {};
        EXPECT_EQ(boxes[0].kind, "warning");
        return boxes[0].text;
    }
    QString resultsLine() const { return control<QLabel>("SearchResultsLabel")->text(); }
    void search(const QString& surname)
    {
        w.registerWindow->setActivePage(RegisterWindow::SearchTab);
        retype("Edit10", surname);
        click("Button10");
    }
    // Printing, PDF and CSV of the list as it is are refused with one warning each, before any window comes up.
    void expectTheListRefused()
    {
        w.dialogs.clear();
        const std::vector<std::string> before = folderEntries(w.dir.path());
        for (const char* name : {"ButtonDrukuj", "ButtonPdf", "ButtonCsv"}) {
            SCOPED_TRACE(name);
            ModalCatcher catcher;
            click(name);
            EXPECT_EQ(catcher.shown, QStringList());
            EXPECT_FALSE(onlyWarning().isEmpty());
        }
        EXPECT_EQ(folderEntries(w.dir.path()), before);
    }
    void closeStatistics()
    {
        if (report::StatisticsWindow* window = statisticsWindow())
            window->close();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(PartialReadTest, AWalkFailingAtAnyStepExportsNothingAndCountsNothing)
{
    openLarge();
    const QString path = file("lista.csv");
    baza::FaultPlan counting;
    RecordingNotices quiet;
    ASSERT_EQ(baza::readAll({databasePath(), quiet, &counting}, [](const baza::RequestRecord&) {}),
              baza::Walked::Whole);
    const int steps = counting.steps;
    ASSERT_GE(steps, 7);
    writeBytes(path.toStdString(), oldCsv);
    const std::vector<std::string> entries = folderEntries(w.dir.path());
    baza::FaultPlan plan;
    w.registerWindow->setFaultPlan(&plan);
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE(step);
        // What storage itself says of the failure: the one warning shown must tell it.
        RecordingNotices storage;
        baza::FaultPlan alone{step};
        baza::readAll({databasePath(), storage, &alone}, [](const baza::RequestRecord&) {});
        const auto tellsStorage = [&](const QString& warning) {
            for (const baza::Note& note : storage.notes)
                EXPECT_TRUE(warning.contains(storage_texts::wording(note).trimmed())) << warning.toStdString();
        };

        writeBytes(path.toStdString(), oldCsv);
        w.dialogs.clear();
        plan = baza::FaultPlan{step};
        answerReplacing(path);
        click("ButtonCsv");
        EXPECT_EQ(readBytes(path.toStdString()), oldCsv);
        const QString csvWarning = onlyWarning();
        EXPECT_TRUE(csvWarning.startsWith("Nie zapisano pliku " + path)) << csvWarning.toStdString();
        tellsStorage(csvWarning);

        plan = baza::FaultPlan{step};
        click("ButtonStatystyki");
        EXPECT_EQ(statisticsWindow(), nullptr);
        closeStatistics();
        tellsStorage(onlyWarning());
        EXPECT_FALSE(w.busyWindow->isVisible());
    }
    // No half-written file was left beside it either.
    EXPECT_EQ(folderEntries(w.dir.path()), entries);
}

// Each waits in the window of a long wait for another PC; "Anuluj" there leaves the old file, no statistics and no
// search results, and no box after it.
TEST_F(PartialReadTest, AFileHeldByAnotherPcIsNeitherExportedNorCountedNorSearched)
{
    openDatabase({fullRecord("JAN", "KOWALSKI", "2001-02-03", "SP 1", "5"),
                  fullRecord("EWA", "NOWAK", "1980-01-01", "SP 2", "7", "Archiwum")});
    const QString path = file("lista.csv");
    writeBytes(path.toStdString(), oldCsv);
    baza::File other(databasePath(), nullptr); // another PC in the middle of a save
    ASSERT_TRUE(other.open(baza::File::Mode::ReadWrite));
    ASSERT_EQ(other.lock(baza::LockKind::Exclusive, 0), baza::LockResult::Held);

    w.dialogs.clear();
    answerReplacing(path);
    QString waited;
    whenLockWaitShows(&waited);
    click("ButtonCsv");
    EXPECT_FALSE(waited.isEmpty());
    EXPECT_EQ(readBytes(path.toStdString()), oldCsv);
    EXPECT_TRUE(w.dialogs.boxes.empty());

    waited.clear();
    whenLockWaitShows(&waited);
    click("ButtonStatystyki");
    EXPECT_FALSE(waited.isEmpty());
    EXPECT_EQ(statisticsWindow(), nullptr);
    closeStatistics();
    EXPECT_TRUE(w.dialogs.boxes.empty());

    // A search that could not run says so, not that it found nothing; and its empty list goes nowhere.
    waited.clear();
    whenLockWaitShows(&waited);
    search("KOWALSKI");
    EXPECT_FALSE(waited.isEmpty());
    EXPECT_TRUE(w.dialogs.boxes.empty());
    EXPECT_EQ(resultsLine(), "Wyszukiwanie nie zostało wykonane: baza jest używana na innym stanowisku.");
    expectTheListRefused();

    other.close();
    search("KOWALSKI");
    EXPECT_EQ(resultsLine(), "Wyniki wyszukiwania: 1");
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(PartialReadTest, AListFilledFromPartOfTheFileIsNeitherPrintedNorExported)
{
    openLarge();
    baza::FaultPlan counting;
    RecordingNotices quiet;
    baza::readAll({databasePath(), quiet, &counting}, [](const baza::RequestRecord&) {});
    // A step in the middle of the walk: one of its chunks.
    const int chunkStep = counting.steps / 2 + 1;
    baza::FaultPlan plan{chunkStep};
    w.registerWindow->setFaultPlan(&plan);
    w.dialogs.clear();
    // Another program wrote the file: the list has to read it whole again.
    touchFile(databasePath());
    list().refillList();
    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"warning", "Błąd zapisu/odczytu!"}}));
    EXPECT_LT(list().rowCount(), 2100);
    expectTheListRefused();

    // A search that read part of the file: its results say so, and do not leave the program either.
    plan = baza::FaultPlan{chunkStep};
    search("");
    EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"warning", "Błąd zapisu/odczytu!"}}));
    EXPECT_EQ(
        resultsLine(),
        QStringLiteral("Wyniki wyszukiwania: %1 – niepełne, nie udało się odczytać całej bazy").arg(list().rowCount()));
    expectTheListRefused();

    // Once a search reads the whole file, its results print again.
    w.registerWindow->setFaultPlan(nullptr);
    search("KOWALSKI");
    EXPECT_EQ(resultsLine(), "Wyniki wyszukiwania: 5");
    ModalCatcher catcher;
    click("ButtonDrukuj");
    EXPECT_EQ(catcher.shown, QStringList{"QPrintPreviewDialog"});
    EXPECT_TRUE(w.dialogs.boxes.empty());
}
