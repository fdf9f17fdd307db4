// Two sets of windows in one process on one data folder, as two PCs of the office on one shared folder: what one
// stores, the other keeps; what one changed, the other cannot overwrite unseen.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/report_model.h"
#include "platform/report_view.h"
#include "register/list_page.h"
#include "register/record_pages_fixture.h"
#include "session/school_names.h"
#include "storage/record_store.h"
#include "storage/school_list.h"
#include "support/db_fixture.h"
#include "support/project_version.h"
#include "support/recording_notices.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"
#include "session/storage_texts.h"

using namespace testing_support;

namespace {

// One PC: its own windows and dialogs, the shared data folder.
struct Pc
{
    explicit Pc(const std::string& programDir)
    {
        w.state.programDir = programDir;
        w.registerWindow->show();
        w.registerWindow->setEnabled(true);
    }

    template <typename T = QWidget> T* get(const char* name) { return control<T>(*w.registerWindow, name); }

    void logIn()
    {
        w.useDatabase("2026.dbx");
        RecordingNotices notices;
        QStringList names;
        if (fileExists(w.state.schoolListPath()))
            for (const std::string& name : baza::loadSchools(w.state.schoolListPath(), notices).names)
                names.append(QString::fromLatin1(name.c_str()));
        w.registerWindow->schools().setNames(names);
        w.registerWindow->listPage().refillList();
    }

    void addSchool(const QString& name)
    {
        w.registerWindow->setActivePage(RegisterWindow::SchoolTab);
        activate(*w.registerWindow);
        auto* box = get<QLineEdit>("Edit7");
        box->setFocus();
        QTest::keyClicks(box, name);
        QTest::keyClick(box, Qt::Key_Return);
    }

    QStringList shownSchools()
    {
        QStringList names;
        auto* list = get<QListWidget>("ListBox1");
        for (int i = 0; i < list->count(); ++i)
            names.append(list->item(i)->text());
        return names;
    }

    void open(int row)
    {
        w.registerWindow->setActivePage(RegisterWindow::ListTab);
        activate(*w.registerWindow);
        auto* view = get<platform::ReportView>("ListView1");
        const QPoint at = view->visualRect(w.registerWindow->listPage().model()->index(row, 1)).center();
        QTest::mouseDClick(w.registerWindow->windowHandle(), Qt::LeftButton, {},
                           view->viewport()->mapTo(w.registerWindow.get(), at));
    }

    void changeAndSave(const char* box, const QString& text)
    {
        activate(*w.registerWindow);
        retype(get<QLineEdit>(box), text);
        w.dialogs.answer(true);
        click(*w.registerWindow, "Button1");
    }

    RegisterWindows w;
};

class SeveralPcsWindows : public ::testing::Test
{
protected:
    SeveralPcsWindows()
        : a(first.state.programDir)
        , b(first.state.programDir)
    {
    }

    std::string databasePath() const { return first.dataDir() + "2026.dbx"; }

    // Only the folder: PC a and PC b both work on it.
    RegisterWindows first;
    Pc a;
    Pc b;
};

} // namespace

TEST_F(SeveralPcsWindows, SchoolsAddedOnEachPcAreAllKeptAndShown)
{
    writeDatabase(databasePath(), "", {});
    a.logIn();
    b.logIn();
    a.addSchool("SP 1");
    b.addSchool("SP 2");
    EXPECT_EQ(b.shownSchools(), (QStringList{"SP 1", "SP 2"}));
    a.addSchool("SP 3");
    EXPECT_EQ(a.shownSchools(), (QStringList{"SP 1", "SP 2", "SP 3"}));
    // A school that the other PC added meanwhile is not added twice.
    b.addSchool("sp 3");
    EXPECT_EQ(b.w.dialogs.texts(), QStringList{"Szkoła \"sp 3\" już znajduje się na liście!"});
    RecordingNotices notices;
    EXPECT_EQ(baza::loadSchools(a.w.state.schoolListPath(), notices).names,
              (std::vector<std::string>{"SP 1", "SP 2", "SP 3"}));
    EXPECT_TRUE(a.w.dialogs.texts().isEmpty());
}

// B changes the decision, or the child's surname (the application stays under its number): A's save of its remarks
// over it is refused as a change made elsewhere, never as an application that is gone.
TEST_F(SeveralPcsWindows, AChangeOverAnotherPcsChangeIsRefusedWithItsMessage)
{
    RecordingNotices notices;
    ASSERT_TRUE(baza::saveSchools(a.w.state.schoolListPath(), {"SP 1"}, notices));
    const struct
    {
        const char* box;
        const char* text;
    } changesOnB[] = {{"ed18", "DECYZJA B"}, {"Edit13", "NOWAKOWSKA"}};
    for (const auto& change : changesOnB) {
        SCOPED_TRACE(change.box);
        writeDatabase(databasePath(), "", {fullRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1")});
        a.logIn();
        b.logIn();
        a.open(0);
        b.open(0);
        ASSERT_TRUE(a.get<QPushButton>("Button1")->isEnabled());
        ASSERT_TRUE(b.get<QPushButton>("Button1")->isEnabled());

        b.w.dialogs.clear();
        b.changeAndSave(change.box, QString::fromUtf8(change.text));
        EXPECT_EQ(b.w.dialogs.texts(), QStringList{"Czy na pewno chcesz zapisać zmiany we wniosku?"});
        a.w.dialogs.clear();
        a.changeAndSave("ed17", "UWAGI A");
        EXPECT_EQ(
            a.w.dialogs.texts(),
            (QStringList{"Czy na pewno chcesz zapisać zmiany we wniosku?",
                         "Wniosek został zmieniony na innym stanowisku. Otwórz go ponownie, aby zobaczyć zmiany."}));
        // B's change is what the file holds; A's page is empty, A's list shows the stored application.
        const std::vector<baza::RecordValues> stored = storedValues(databasePath());
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(std::string(change.box) == "ed18" ? stored[0].decision : stored[0].lastName, change.text);
        EXPECT_NE(stored[0].remarks, "UWAGI A");
        EXPECT_FALSE(a.get<QPushButton>("Button1")->isEnabled());
        EXPECT_EQ(a.get<QLineEdit>("ed18")->text(), "");
        EXPECT_EQ(a.w.registerWindow->activePage(), RegisterWindow::ListTab);

        // Opened again, the change goes through.
        a.open(0);
        EXPECT_EQ(a.get<QLineEdit>(change.box)->text(), QString::fromUtf8(change.text));
        a.changeAndSave("ed17", "UWAGI A");
        EXPECT_EQ(storedValues(databasePath())[0].remarks, "UWAGI A");
        EXPECT_EQ(std::string(change.box) == "ed18" ? storedValues(databasePath())[0].decision
                                                    : storedValues(databasePath())[0].lastName,
                  change.text);
    }
}

TEST_F(SeveralPcsWindows, TheLastNumberLabelShowsNumbersGivenOnTheOtherPc)
{
    writeDatabase(databasePath(), "", {}, "7");
    a.logIn();
    b.logIn();
    b.w.registerWindow->setActivePage(RegisterWindow::ListTab);
    RecordingNotices notices;
    baza::DatabaseHeader header = a.w.session().header();
    ASSERT_EQ(
        baza::addRecord({databasePath(), notices}, header, makeRecord("EWA", "X", "2015-01-01", "SP 1", "57"), "57")
            .outcome,
        baza::AddOutcome::Added);
    b.w.registerWindow->setActivePage(RegisterWindow::AddTab);
    EXPECT_EQ(b.w.registerWindow->lastNumberLabel()->text(), "57");
}

// A folder that takes no new file (the database file itself writable): no journal can be made there, so the login
// says that changes cannot be saved, and the change page says so and keeps "Zapisz zmiany" disabled before anything
// is typed in vain; adds go on.
TEST_F(SeveralPcsWindows, AFolderThatTakesNoNewFileRefusesChangesAtOnceAndAddsGoOn)
{
    writeDatabase(databasePath(), "", {fullRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1")});
    RecordingNotices notices;
    ASSERT_TRUE(baza::saveSchools(a.w.state.schoolListPath(), {"SP 1"}, notices));
    a.logIn();
    // What a login finds for such a folder (as root every folder takes files; the check itself is a storage test).
    a.w.session().setReadOnly(false, true);
    EXPECT_EQ(a.w.registerWindow->windowTitle(),
              QStringLiteral("Korvel  v") + projectVersion() +
                  QStringLiteral(" (zmian wniosków nie można zapisać: folder bazy jest tylko do odczytu)"));
    const std::string before = readBytes(databasePath());
    a.open(0);
    ASSERT_EQ(a.get<QLineEdit>("Edit12")->text(), "ANNA");
    auto* line = a.get<QLabel>("ReadOnlyLine5");
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("Folder bazy jest tylko do odczytu")));
    QApplication::processEvents();
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));
    EXPECT_LT(line->geometry().bottom(), a.get<QPushButton>("Button1")->geometry().top());
    EXPECT_FALSE(a.get<QPushButton>("Button1")->isEnabled());
    EXPECT_TRUE(a.get<QPushButton>("ButtonDrukujWniosek")->isEnabled());
    // Typed and Enter pressed: nothing is saved, nothing asked.
    activate(*a.w.registerWindow);
    retype(a.get<QLineEdit>("ed17"), "UWAGI");
    QTest::keyClick(a.get<QLineEdit>("ed17"), Qt::Key_Return);
    EXPECT_TRUE(a.w.dialogs.boxes.empty());
    EXPECT_TRUE(readBytes(databasePath()) == before);
    EXPECT_EQ(a.get<QLineEdit>("ed17")->text(), "UWAGI");
    // Adds and the school list go on.
    a.w.registerWindow->setActivePage(RegisterWindow::AddTab);
    EXPECT_TRUE(a.get<QPushButton>("Button4")->isEnabled());
    EXPECT_FALSE(a.get<QLabel>("ReadOnlyLine1")->isVisible());
    a.addSchool("SP 9");
    EXPECT_FALSE(a.get<QLabel>("ReadOnlyLine2")->isVisible());
    EXPECT_EQ(a.shownSchools(), (QStringList{"SP 1", "SP 9"}));
}

// A database that this user may not write says so on each page that saves, one line above its disabled save
// buttons, before anything is typed; the pages follow the file when it takes writes again.
TEST_F(SeveralPcsWindows, AReadOnlyDatabaseSaysSoOnEveryPageThatSavesBeforeAnythingIsTyped)
{
    writeDatabase(databasePath(), "", {fullRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1")});
    RecordingNotices notices;
    ASSERT_TRUE(baza::saveSchools(a.w.state.schoolListPath(), {"SP 1"}, notices));
    a.logIn();
    // What a login finds for a file that this user may not write.
    a.w.session().setReadOnly(true, false);
    EXPECT_EQ(a.w.registerWindow->windowTitle(),
              QStringLiteral("Korvel  v") + projectVersion() + " (tylko do odczytu)");
    const std::string before = readBytes(databasePath());
    const std::string schoolsBefore = readBytes(a.w.state.schoolListPath());
    const QString refused = storage_texts::readOnly();
    const struct
    {
        RegisterWindow::Page page;
        const char* line;
        std::vector<const char*> buttons;
    } pages[] = {
        {RegisterWindow::AddTab, "ReadOnlyLine1", {"Button4"}},
        {RegisterWindow::SchoolTab, "ReadOnlyLine2", {"BitBtn1", "Button7", "Button8", "Button9"}},
        {RegisterWindow::ShowTab, "ReadOnlyLine5", {"Button1"}},
    };
    const auto expectPages = [&](bool readOnly) {
        for (const auto& p : pages) {
            SCOPED_TRACE(p.line);
            a.w.registerWindow->setActivePage(p.page);
            auto* line = a.get<QLabel>(p.line);
            EXPECT_EQ(line->isVisible(), readOnly);
            if (readOnly) {
                EXPECT_EQ(line->text(), refused);
                // Whole, within its page, over none of the page's controls.
                QApplication::processEvents();
                EXPECT_TRUE(line->parentWidget()->rect().contains(line->geometry()));
                EXPECT_GE(line->height(), line->heightForWidth(line->width()));
                for (QWidget* other : line->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    if (other != line && other->isVisible() && !other->objectName().endsWith("Hint")) {
                        EXPECT_FALSE(line->geometry().intersects(other->geometry()))
                            << other->objectName().toStdString();
                    }
                }
            }
            for (const char* button : p.buttons)
                EXPECT_FALSE(readOnly && a.get<QPushButton>(button)->isEnabled()) << button;
        }
    };
    expectPages(true);
    // The red "Wyczyść listę" looks as disabled as it is, and red again once it may be pressed.
    const auto redPixels = [&] {
        a.w.registerWindow->setActivePage(RegisterWindow::SchoolTab);
        QApplication::processEvents();
        const QImage image = a.get<QPushButton>("Button9")->grab().toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 90 && c.blue() < 90;
            }
        return red;
    };
    EXPECT_EQ(redPixels(), 0);

    // A whole application typed, Enter pressed: nothing is asked or saved.
    a.w.registerWindow->setActivePage(RegisterWindow::AddTab);
    activate(*a.w.registerWindow);
    retype(a.get<QLineEdit>("Edit1"), "JAN");
    QTest::keyClick(a.get<QLineEdit>("Edit1"), Qt::Key_Return);
    EXPECT_FALSE(a.w.formErrors->isVisible());
    // A school typed, and a school chosen and renamed.
    a.addSchool("SP 9");
    EXPECT_FALSE(a.get<QPushButton>("BitBtn1")->isEnabled());
    auto* list = a.get<QListWidget>("ListBox1");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    auto* rename = a.get<QLineEdit>("Edit8");
    ASSERT_TRUE(rename->isEnabled());
    retype(rename, "SP 7");
    QTest::keyClick(rename, Qt::Key_Return);
    // An application opened, changed, Enter pressed.
    a.open(0);
    ASSERT_EQ(a.get<QLineEdit>("Edit12")->text(), "ANNA");
    expectPages(true);
    activate(*a.w.registerWindow);
    retype(a.get<QLineEdit>("ed17"), "UWAGI");
    QTest::keyClick(a.get<QLineEdit>("ed17"), Qt::Key_Return);
    EXPECT_TRUE(a.w.dialogs.boxes.empty());
    EXPECT_TRUE(readBytes(databasePath()) == before);
    EXPECT_TRUE(readBytes(a.w.state.schoolListPath()) == schoolsBefore);

    // The file takes writes again: the lines go, the buttons follow what the pages hold.
    a.w.session().setReadOnly(false, false);
    expectPages(false);
    EXPECT_GT(redPixels(), 0);
    EXPECT_TRUE(a.get<QPushButton>("Button1")->isEnabled());
    EXPECT_TRUE(a.get<QPushButton>("Button4")->isEnabled());
    EXPECT_TRUE(a.get<QPushButton>("Button9")->isEnabled());
    EXPECT_TRUE(a.get<QPushButton>("Button7")->isEnabled());
    EXPECT_TRUE(a.get<QPushButton>("Button8")->isEnabled());
    a.w.dialogs.answer(true);
    QTest::keyClick(a.get<QLineEdit>("ed17"), Qt::Key_Return);
    EXPECT_EQ(storedValues(databasePath())[0].remarks, "UWAGI");
}

// B saves nothing: its list, count, last number and school boxes follow what A saved, at once with F5 on the list
// and by themselves a few seconds later while nobody types (not while someone does), and the application B had
// selected stays selected.
TEST_F(SeveralPcsWindows, TheSecondPcFollowsTheFirstWithoutSavingAnything)
{
    RecordingNotices notices;
    ASSERT_TRUE(baza::saveSchools(a.w.state.schoolListPath(), {"SP 1"}, notices));
    writeDatabase(databasePath(), "",
                  {fullRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1"),
                   fullRecord("ZOFIA", "ZIELIŃSKA", "2015-01-01", "SP 1", "2")},
                  "2");
    a.logIn();
    b.logIn();
    ListPage& listOnB = b.w.registerWindow->listPage();
    b.w.registerWindow->setActivePage(RegisterWindow::ListTab);
    activate(*b.w.registerWindow);
    listOnB.showRow(1);
    ASSERT_EQ(listOnB.model()->row(listOnB.currentRow())[0], "ZOFIA");

    ASSERT_EQ(a.w.registerWindow->session()
                  ->add(fullRecord("BARTEK", "BRZOZA", "2014-03-03", "SP 1", "3"), "3")
                  .result.outcome,
              baza::AddOutcome::Added);
    a.addSchool("SP 2");
    ASSERT_EQ(baza::loadSchools(a.w.state.schoolListPath(), notices).names, (std::vector<std::string>{"SP 1", "SP 2"}));

    b.w.registerWindow->setActivePage(RegisterWindow::ListTab);
    activate(*b.w.registerWindow);
    listOnB.view()->setFocus();
    QTest::keyClick(listOnB.view(), Qt::Key_F5);
    EXPECT_EQ(listOnB.countLabel()->text(), "3");
    EXPECT_EQ(listOnB.model()->row(listOnB.currentRow())[0], "ZOFIA");
    EXPECT_EQ(b.w.registerWindow->lastNumberLabel()->text(), "3");
    EXPECT_TRUE(b.w.registerWindow->schools().names().contains("SP 2"));

    // Nobody types on B: within a few seconds its list shows A's next application by itself.
    ASSERT_EQ(
        a.w.registerWindow->session()->add(fullRecord("CELINA", "CIS", "2014-03-03", "SP 2", "4"), "4").result.outcome,
        baza::AddOutcome::Added);
    activate(*b.w.registerWindow);
    EXPECT_EQ(listOnB.countLabel()->text(), "3");
    QTest::qWait(6500);
    EXPECT_EQ(listOnB.countLabel()->text(), "4");
    EXPECT_EQ(listOnB.model()->row(listOnB.currentRow())[0], "ZOFIA");
    EXPECT_EQ(b.w.registerWindow->lastNumberLabel()->text(), "4");
    EXPECT_TRUE(b.w.dialogs.texts().isEmpty());

    // While the clerk on B presses keys the look waits (more than one of its rounds), and comes once the keys stop.
    ASSERT_EQ(
        a.w.registerWindow->session()->add(fullRecord("DAREK", "DĄB", "2014-03-03", "SP 2", "5"), "5").result.outcome,
        baza::AddOutcome::Added);
    activate(*b.w.registerWindow);
    for (int key = 0; key < 12; ++key) {
        QTest::keyClick(listOnB.view(), Qt::Key_Shift);
        QTest::qWait(400);
    }
    EXPECT_EQ(listOnB.countLabel()->text(), "4");
    QTest::qWait(6500);
    EXPECT_EQ(listOnB.countLabel()->text(), "5");
}
