// One user's first day with the program, from an empty data folder to a changed application, driven only through
// the windows' controls; the files on disk are checked at the end.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <cstring>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "register/register_window.h"
#include "startup/login_window.h"
#include "startup/new_database_window.h"
#include "storage/database_file.h"
#include "storage/records.h"
#include "storage/school_list.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

// What the user types for one application; memo lines are separated by "\n".
struct Application
{
    // Typed as given; expectedValues() turns it into capitals before comparing, because the name
    // boxes do so while the user types.
    QString firstName{};
    QString lastName{};
    QString applicant{};
    QDate birthDate{};
    QString school{};
    QDate receivedDate{}; // left as the page offers it when invalid
    // May be longer than what is kept: "III" typed here is "II" in the record and on the
    // show/change page.
    QString schoolClass{};
    QString decision{};
    QString examReason{};
    // Kept as text, because it is compared both with the last-number label and with the number
    // field of the record.
    QString number{};
    QString status{};
    QString district{};
    QString attachments{};
    QString remarks{};
};

// Holds the windows and the helpers that play the user. The helpers look a control up by its
// object name at each call, so they keep no pointers between steps. An ASSERT inside a helper ends
// only that helper; the test itself runs on with the failure recorded.
class EndToEndTest : public ::testing::Test
{
protected:
    RegisterWindow& registerWindow() { return w.registerWindow(); }

    // T must be the control's real class or a base of it; QWidget is enough where only the focus
    // matters, as in chooseAfterTab().
    template <typename T> T* page(const char* name) { return control<T>(registerWindow(), name); }

    // The namespace has to be spelled out: inside the class the plain name means this member,
    // which would then call itself without end. The same holds for click() below.
    void activate(QWidget& window) { testing_support::activate(window); }
    void click(QWidget& window, const char* name) { testing_support::click(window, name); }

    void sideButton(int number)
    {
        // The temporary byte array behind constData() lives until the end of the full expression,
        // so the name stays valid while click() runs.
        click(registerWindow(), QStringLiteral("SpeedButton%1").arg(number).toLatin1().constData());
    }

    void type(const char* name, const QString& text)
    {
        // The window is activated before each entry, since another window, such as the busy
        // window, may have taken the activation in the step before.
        activate(registerWindow());
        retype(page<QLineEdit>(name), text);
    }

    void typeMemo(const char* name, const QString& text)
    {
        activate(registerWindow());
        retype(page<QPlainTextEdit>(name), text);
    }

    // Sets a date picker by typing. The member hides the support function of the same name, hence
    // the qualified call in the body.
    void typeDate(const char* name, const QDate& date)
    {
        activate(registerWindow());
        testing_support::typeDate(page<platform::DatePicker>(name), date);
    }

    // Tab from the control before the drop-down list moves the focus into it, which gives it its entries anew;
    // the arrow keys then choose.
    void chooseAfterTab(const char* before, const char* name, const QString& entry)
    {
        activate(registerWindow());
        QWidget* previous = page<QWidget>(before);
        // The focus is put on the neighbour directly, so that the Tab key that follows is the one
        // event that enters the drop-down list.
        previous->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(previous, Qt::Key_Tab);
        auto* box = page<platform::ChoiceBox>(name);
        // Fails when the tab order changes and another control comes between the two, before any
        // arrow key reaches the wrong control.
        ASSERT_EQ(QApplication::focusWidget(), box) << name;
        ASSERT_EQ(box->currentIndex(), -1) << name << " keeps a choice after it was entered";
        // The choice starts at -1, so the first Down selects entry 0 and count() presses are
        // enough to reach the last entry. The bound also ends the loop when the wanted entry is
        // not in the list.
        for (int i = 0; i < box->count() && box->currentText() != entry; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), entry);
    }

    // Works only while the school page is in front, so the test presses side button 2 first. The
    // outcome is left for the caller to check.
    void addSchool(const QString& name)
    {
        type("Edit7", name);
        click(registerWindow(), "BitBtn1");
    }

    // Fills the add page but does not save it; the caller clicks Button4 and checks what follows.
    // Empty members are typed too, which leaves their boxes empty.
    void fillAddPage(const Application& a)
    {
        click(registerWindow(), "Button5");
        type("Edit1", a.firstName);
        type("Edit2", a.lastName);
        typeMemo("Memo1", a.applicant);
        typeDate("DateTimePicker1", a.birthDate);
        // The date picker is named because it is the control just before the school list in the
        // tab order; Edit5 plays the same part for the status list.
        chooseAfterTab("DateTimePicker1", "ComboBox1", a.school);
        // Only lucja brings a received date. For the other two the page's own date stays, and
        // expectedValues() then expects today's.
        if (a.receivedDate.isValid())
            typeDate("DateTimePicker2", a.receivedDate);
        type("Edit3", a.schoolClass);
        type("Edit4", a.decision);
        type("Edit15", a.examReason);
        type("Edit5", a.number);
        chooseAfterTab("Edit5", "ComboBox2", a.status);
        typeMemo("Memo2", a.district);
        typeMemo("Memo3", a.attachments);
        type("Edit6", a.remarks);
    }

    // The row is counted in the order shown, not in the order of the file: after the three
    // applications are added, row 2 is ZOFIA although her record is the first.
    void doubleClickRow(int row)
    {
        activate(registerWindow());
        platform::ReportView* view = registerWindow().listPage().view();
        // visualRect() answers in viewport coordinates, while the event is sent to the window, so
        // the point is mapped before it is used. The row has to be scrolled into view for the
        // point to fall on it.
        const QPoint inViewport = view->visualRect(view->model()->index(row, 1)).center();
        QTest::mouseDClick(registerWindow().windowHandle(), Qt::LeftButton, {},
                           view->viewport()->mapTo(&registerWindow(), inViewport));
    }

    // Reads the model behind the list, top to bottom. Columns 0 to 4 are first name, last name,
    // birth date, school and number; the column is not checked against the row's size.
    QStringList listColumn(int column)
    {
        QStringList texts;
        const ListModel* model = registerWindow().listPage().model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts.append(model->row(r)[static_cast<std::size_t>(column)]);
        return texts;
    }

    // Counts the rows listed, not the records stored: after the search by surname it says 1 while
    // the file still holds three.
    QString count() { return registerWindow().listPage().countLabel()->text(); }

    // The boxes shown since the last call, in order.
    std::vector<std::string> newBoxes()
    {
        // The whole history is taken and the part already seen is skipped. With one box seen and
        // two in the history, only the second is returned. This relies on the history never being
        // cleared in this test, which the final check of all boxes needs as well.
        std::vector<std::string> all = shown(w.dialogs);
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(m_seen), all.end());
        m_seen = all.size();
        return fresh;
    }

    // A fresh set of windows with its own data folder for the test, matched by m_seen starting at
    // zero.
    StartupWindows w;
    std::size_t m_seen = 0;
};

// The fullest of the three: a two-line applicant, Polish letters in several fields and a class of
// three characters. Designated initialisers must follow the order of the struct's members; the
// received date is left out and so stays invalid.
const Application zofia{.firstName = "ZOFIA",
                        .lastName = "NOWAK",
                        .applicant = "Matka Anna Nowak\nul. Polna 5",
                        .birthDate = QDate(2001, 4, 12),
                        .school = "Zespół Szkół nr 3",
                        .schoolClass = "III",
                        .decision = "Opinia",
                        .examReason = "Trudności w czytaniu",
                        .number = "1",
                        .status = "Poradnia",
                        .district = "Rejon Śródmieście",
                        .attachments = "Opinia wychowawcy",
                        .remarks = "Pilne"};
// Typed in lower case: the boxes turn the letters, the Polish ones too, into capitals.
const Application lucja{.firstName = "łucja",
                        .lastName = "wiśniewska",
                        .applicant = "Ojciec",
                        .birthDate = QDate(2002, 11, 30),
                        .school = "SP 12",
                        .receivedDate = QDate(2007, 2, 1),
                        .schoolClass = "iv",
                        .number = "2",
                        .status = "Archiwum"};
// Leaves the decision, the reason, the district and the attachments empty but fills the remarks,
// so an empty field lies between filled ones in the record.
const Application adam{.firstName = "ADAM",
                       .lastName = "KOWALSKI",
                       .applicant = "Szkoła",
                       .birthDate = QDate(2000, 1, 5),
                       .school = "Gimnazjum nr 1",
                       .schoolClass = "VI",
                       .number = "3",
                       .status = "Poradnia",
                       .remarks = "Uwagi o Adamie"};

// Gives the bytes a record or the school file holds for a text, so that Polish letters are
// compared in the form they have on disk.
std::string stored(const QString& text)
{
    return platform::toStored(text);
}

// The thirteen values that the record should hold for what was typed; the store keeps two class characters.
baza::RecordValues expectedValues(const Application& a, const QDate& today)
{
    baza::RecordValues v;
    v.firstName = stored(a.firstName.toUpper());
    v.lastName = stored(a.lastName.toUpper());
    // The memo's line break is one character on the screen and two in the file: "Matka Anna
    // Nowak\nul. Polna 5" is expected with "\r\n" in the middle. replace() changes its object, so
    // it works on a copy.
    v.applicant = stored(QString(a.applicant).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    v.birthDate = a.birthDate.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    v.school = stored(a.school);
    // "iv" becomes "IV" and "III" becomes "II"; the capitals come first, then the cut.
    v.schoolClass = stored(a.schoolClass.toUpper().left(2));
    // Today is the date of the windows' test clock, handed in by the caller, so the result does
    // not depend on the day the test runs.
    v.receivedDate = (a.receivedDate.isValid() ? a.receivedDate : today).toString("yyyy-MM-dd").toStdString();
    v.examReason = stored(a.examReason);
    v.decision = stored(a.decision);
    v.status = stored(a.status);
    v.district = stored(QString(a.district).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    v.attachments = stored(a.attachments);
    v.remarks = stored(a.remarks);
    return v;
}

// Compares one record of the file image field by field, so a failure names the field. The bytes
// must reach past the end of record index; the caller asserts the file size first. The number
// comes separately, as it is not among the thirteen values.
void expectRecord(const std::string& bytes, std::size_t index, const baza::RecordValues& want,
                  const std::string& number)
{
    SCOPED_TRACE("record " + std::to_string(index));
    baza::RequestRecord record;
    std::memcpy(&record, bytes.data() + baza::recordOffset(index), baza::recordSize);
    const baza::RecordValues got = baza::recordValues(record);
    EXPECT_EQ(got.firstName, want.firstName);
    EXPECT_EQ(got.lastName, want.lastName);
    EXPECT_EQ(got.applicant, want.applicant);
    EXPECT_EQ(got.birthDate, want.birthDate);
    EXPECT_EQ(got.school, want.school);
    EXPECT_EQ(got.schoolClass, want.schoolClass);
    EXPECT_EQ(got.receivedDate, want.receivedDate);
    EXPECT_EQ(got.examReason, want.examReason);
    EXPECT_EQ(got.decision, want.decision);
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.district, want.district);
    EXPECT_EQ(got.attachments, want.attachments);
    EXPECT_EQ(got.remarks, want.remarks);
    EXPECT_EQ(baza::fieldText(record.number), number);
}

} // namespace

// One long test, because each stage works on what the stage before left behind. ASSERT is used
// where the next steps could not go on, EXPECT where they can.
TEST_F(EndToEndTest, FromAnEmptyDataFolderToAChangedApplication)
{
    const QDate today = w.clock.value.date();
    const QString password = QStringLiteral("Tajne1");
    w.start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.loginWindow()));
    EXPECT_EQ(control<platform::ChoiceBox>(w.loginWindow(), "ComboBox1")->count(), 0);

    // The database of the year, created from the login window.
    click(w.loginWindow(), "Button2");
    ASSERT_TRUE(w.newDatabaseWindow().isVisible());
    EXPECT_EQ(control<QLineEdit>(w.newDatabaseWindow(), "Edit1")->text(), "2007");
    activate(w.newDatabaseWindow());
    retype(control<QLineEdit>(w.newDatabaseWindow(), "Edit2"), password);
    retype(control<QLineEdit>(w.newDatabaseWindow(), "Edit3"), password);
    click(w.newDatabaseWindow(), "Button1");
    EXPECT_EQ(newBoxes(), std::vector{box("information", "Utworzono nową bazę!")});
    const std::string databasePath = w.dataDir() + "2007.dbx";
    // With no application added yet, the file is the header and nothing more.
    EXPECT_EQ(readBytes(databasePath).size(), baza::headerSize);

    // Back at the login with the new database chosen.
    ASSERT_FALSE(w.newDatabaseWindow().isVisible());
    ASSERT_TRUE(w.loginWindow().isVisible());
    EXPECT_EQ(control<platform::ChoiceBox>(w.loginWindow(), "ComboBox1")->currentText(), "2007.dbx");
    activate(w.loginWindow());
    logIn(w.loginWindow(), password);
    EXPECT_EQ(newBoxes(), std::vector<std::string>());
    ASSERT_FALSE(w.loginWindow().isVisible());
    ASSERT_TRUE(registerWindow().isEnabled());
    EXPECT_EQ(registerWindow().lastNumberLabel()->text(), "0");
    EXPECT_EQ(count(), "0");
    EXPECT_EQ(registerWindow().listPage().baseLabel()->text(), QString::fromStdString("Baza : " + databasePath));

    // Three schools; the list keeps them in Polish alphabetical order.
    sideButton(2);
    EXPECT_EQ(registerWindow().activePage(), RegisterWindow::SchoolTab);
    // Added in the reverse of the alphabetical order, so the expected list can come only from
    // sorting, not from the order of entry.
    for (const QString& school : {zofia.school, lucja.school, adam.school})
        addSchool(school);
    EXPECT_EQ(newBoxes(), std::vector<std::string>());
    const QStringList schools = {"Gimnazjum nr 1", "SP 12", "Zespół Szkół nr 3"};
    auto* schoolList = page<QListWidget>("ListBox1");
    QStringList listed;
    for (int i = 0; i < schoolList->count(); ++i)
        listed.append(schoolList->item(i)->text());
    EXPECT_EQ(listed, schools);

    // Three applications, each confirmed; the label shows the number just stored.
    sideButton(1);
    EXPECT_EQ(registerWindow().activePage(), RegisterWindow::AddTab);
    for (const Application* a : {&zofia, &lucja, &adam}) {
        SCOPED_TRACE(a->firstName.toStdString());
        fillAddPage(*a);
        click(registerWindow(), "Button4");
        // newBoxes() moves its mark forward on each pass, so each application has to bring exactly
        // one box of its own.
        EXPECT_EQ(newBoxes(), std::vector{box("information", "Wniosek został dodany do bazy!!!")});
        EXPECT_EQ(registerWindow().lastNumberLabel()->text(), a->number);
        EXPECT_EQ(registerWindow().activePage(), RegisterWindow::AddTab);
        EXPECT_FALSE(w.busyWindow().isVisible());
    }
    // The page was cleared for the next child after each save.
    EXPECT_EQ(page<QLineEdit>("Edit1")->text(), "");
    // Added as ZOFIA, ŁUCJA, ADAM and listed by first name, with Ł between A and Z. An order by
    // surname would put ŁUCJA last, since WIŚNIEWSKA follows NOWAK.
    EXPECT_EQ(listColumn(0), (QStringList{"ADAM", "ŁUCJA", "ZOFIA"}));
    EXPECT_EQ(count(), "3");

    // A search by one surname brings the list forward with the one match.
    sideButton(4);
    // The surname was typed in small letters when it was added, so this match also shows that Ś
    // was stored as a capital.
    type("Edit10", QStringLiteral("WIŚNIEWSKA"));
    click(registerWindow(), "Button10");
    EXPECT_EQ(newBoxes(), std::vector<std::string>());
    EXPECT_EQ(registerWindow().activePage(), RegisterWindow::ListTab);
    EXPECT_EQ(registerWindow().pressedSideButton(), RegisterWindow::ListTab);
    EXPECT_EQ(listColumn(0), QStringList{"ŁUCJA"});
    EXPECT_EQ(listColumn(3), QStringList{"SP 12"});
    EXPECT_EQ(count(), "1");

    // The same search with the surname taken out lists every application again.
    sideButton(4);
    type("Edit10", QString());
    click(registerWindow(), "Button10");
    EXPECT_EQ(listColumn(0), (QStringList{"ADAM", "ŁUCJA", "ZOFIA"}));
    EXPECT_EQ(count(), "3");

    // ZOFIA opened from the list, shown whole on the show/change page.
    doubleClickRow(2);
    ASSERT_EQ(registerWindow().activePage(), RegisterWindow::ShowTab);
    EXPECT_EQ(registerWindow().pressedSideButton(), RegisterWindow::ShowTab);
    EXPECT_EQ(page<QLineEdit>("Edit12")->text(), "ZOFIA");
    EXPECT_EQ(page<QLineEdit>("Edit13")->text(), "NOWAK");
    EXPECT_EQ(page<QPlainTextEdit>("me1")->toPlainText(), zofia.applicant);
    EXPECT_EQ(page<platform::DatePicker>("DateTimePicker3")->date(), zofia.birthDate);
    EXPECT_EQ(page<platform::ChoiceBox>("ComboBox5")->currentText(), zofia.school);
    // "III" was typed; the record keeps two characters, and the page shows what the record holds.
    EXPECT_EQ(page<QLineEdit>("Edit14")->text(), "II");
    EXPECT_EQ(page<platform::DatePicker>("DateTimePicker5")->date(), today);
    EXPECT_EQ(page<QLineEdit>("Edit16")->text(), "1");
    EXPECT_EQ(page<platform::ChoiceBox>("ComboBox6")->currentText(), "Poradnia");
    EXPECT_EQ(page<QLineEdit>("ed17")->text(), zofia.remarks);
    ASSERT_TRUE(page<QPushButton>("Button1")->isEnabled());

    // A new surname and new remarks, saved after the question.
    Application changed = zofia;
    changed.lastName = QStringLiteral("NOWAKOWSKA");
    changed.remarks = QStringLiteral("Zmiana nazwiska");
    type("Edit13", changed.lastName);
    type("ed17", changed.remarks);
    // The answer has to be ready before the click, because the question is put and answered while
    // the click is being handled.
    w.dialogs.answer(true);
    click(registerWindow(), "Button1");
    EXPECT_EQ(newBoxes(), std::vector{box("question", "Czy na pewno chcesz zapisać zmiany we wniosku?")});
    EXPECT_EQ(registerWindow().activePage(), RegisterWindow::ListTab);
    EXPECT_FALSE(page<QPushButton>("Button1")->isEnabled());
    EXPECT_EQ(listColumn(0), (QStringList{"ADAM", "ŁUCJA", "ZOFIA"}));
    // The surnames are not in alphabetical order here, as the list goes by first name; the changed
    // surname therefore leaves the row where it was.
    EXPECT_EQ(listColumn(1), (QStringList{"KOWALSKI", "WIŚNIEWSKA", "NOWAKOWSKA"}));
    EXPECT_EQ(listColumn(2), (QStringList{"2000-01-05", "2002-11-30", "2001-04-12"}));
    EXPECT_EQ(listColumn(3), (QStringList{"Gimnazjum nr 1", "SP 12", "Zespół Szkół nr 3"}));
    EXPECT_EQ(listColumn(4), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(count(), "3");

    // Every box of the day, in order.
    EXPECT_EQ(shown(w.dialogs), (std::vector{box("information", "Utworzono nową bazę!"),
                                             box("information", "Wniosek został dodany do bazy!!!"),
                                             box("information", "Wniosek został dodany do bazy!!!"),
                                             box("information", "Wniosek został dodany do bazy!!!"),
                                             box("question", "Czy na pewno chcesz zapisać zmiany we wniosku?")}));

    // The files: three records in the order of adding, the last number in the header, the schools sorted.
    const std::string bytes = readBytes(databasePath);
    // Three records, not four: the change was written over ZOFIA's record rather than added after
    // the others. The copies out of the buffer below depend on this size.
    ASSERT_EQ(bytes.size(), baza::headerSize + 3 * baza::recordSize);
    baza::DatabaseHeader header;
    std::memcpy(&header, bytes.data(), baza::headerSize);
    EXPECT_TRUE(baza::headerIsValid(header));
    EXPECT_TRUE(baza::passwordMatches(header, stored(password)));
    EXPECT_EQ(baza::plainText(header.lastNumber), "3");
    expectRecord(bytes, 0, expectedValues(changed, today), "1");
    expectRecord(bytes, 1, expectedValues(lucja, today), "2");
    expectRecord(bytes, 2, expectedValues(adam, today), "3");

    RecordingNotices notices;
    const baza::SchoolLoad schoolFile = baza::loadSchools(w.dataDir() + "szkoly.dbp", notices);
    EXPECT_TRUE(schoolFile.ok);
    std::vector<std::string> storedSchools;
    for (const QString& school : schools)
        storedSchools.push_back(stored(school));
    // Compared in the file's own order, so the schools must be sorted on loading and not only in
    // the list box.
    EXPECT_EQ(schoolFile.names, storedSchools);
}
