/*
 * Clicks the register window's output buttons as a clerk and as a guest, and checks the files,
 * message boxes and windows that result. The tests begin with open(), which loads three
 * applications and sets the access level. Answers to dialogs are arranged before the click that
 * brings the dialog up, and the results are checked once the click has returned. Saved files are
 * read back from the test's own folder, so the checks concern their content and not just the
 * message that they were saved.
 */
#include <QApplication>
#include <QChartView>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTableWidget>

#include "platform/text_codec.h"
#include "register/list_page.h"
#include "register/record_pages_fixture.h"
#include "report/statistics_window.h"
#include "support/external_readers.h"
#include "support/modal_answers.h"

using namespace testing_support;

namespace {

// Owner and User appear together because Qt reports the owner's rights and the current user's
// rights as separate flags, and both are set when the current user owns the file. The value is
// compared for equality, so one extra group or other bit fails the test.
constexpr QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

class OutputButtonsTest : public RecordPagesTest
{
protected:
    // The numbers matter beyond the number column, because fullRecord works them into other
    // fields, such as "Decyzja 15". JAN is given no status and comes out as "Poradnia", which
    // makes one "Poradnia" and two "Archiwum" for the statistics. The list does not keep this
    // order: it shows EWA, JAN, ŻANETA, so ŻANETA is row 2.
    void open(bool fullAccess)
    {
        openDatabase({fullRecord("JAN", "KOWALSKI", "2001-02-03", "SP 1", "5"),
                      fullRecord("ŻANETA", "KOWALSKA", "2001-02-03", "SP 1", "15", "Archiwum"),
                      fullRecord("EWA", "NOWAK", "1980-01-01", "SP 2", "7", "Archiwum")},
                     fullAccess);
        w.registerWindow->schools().setNames({"SP 1", "SP 2"});
    }
    // A guest has only the search: the list shows what it found.
    void searchKowalski()
    {
        // The surname typed is KOWALSKA, which of the three applications matches ŻANETA's alone.
        w.registerWindow->setActivePage(RegisterWindow::SearchTab);
        retype("Edit10", QStringLiteral("KOWALSKA"));
        click("Button10");
        w.registerWindow->setActivePage(RegisterWindow::ListTab);
    }
    QString file(const char* name) const { return QString::fromStdString(w.dir.file(name)); }
    // topLevelWidgets() also returns hidden windows, so a statistics window that was closed but
    // not yet destroyed is passed over. A null result therefore means that none is on the screen.
    report::StatisticsWindow* statisticsWindow() const
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<report::StatisticsWindow*>(window); found && found->isVisible())
                return found;
        return nullptr;
    }
};

} // namespace

TEST_F(OutputButtonsTest, CsvOfWhatTheListShowsForTheClerkAndTheGuest)
{
    // The headings stand in the same order as the values fieldsOf returns; a column moved in one
    // has to be moved in the other.
    const QStringList everyField = {"Imię",  "Nazwisko",    "Wnioskodawca", "Data urodzenia", "Szkoła",
                                    "Klasa", "Data wpływu", "Decyzja",      "Powód badania",  "Nr wniosku",
                                    "Stan",  "Rejonizacja", "Załączniki",   "Uwagi"};
    const QStringList listed = {"Imię", "Nazwisko", "Data urodzenia", "Szkoła", "Numer"};
    // The fourteen fields of an application of open(), as fullRecord fills them.
    const auto fieldsOf = [](const QString& firstName, const QString& lastName, const QString& birthDate,
                             const QString& school, const QString& number, const QString& status) {
        // The applicant holds a line break inside one field, so the CSV has to keep it within a
        // single cell for the row to stay whole. The date received takes the last digit of the
        // number: "7" gives 2007-02-17, while "5" and "15" both give 2007-02-15.
        return QStringList{firstName,
                           lastName,
                           "Matka " + lastName + "\r\ntel. 123",
                           birthDate,
                           school,
                           "II",
                           "2007-02-1" + number.right(1),
                           "Decyzja " + number,
                           "Powód " + number,
                           number,
                           status,
                           "Rejon " + number,
                           "Załącznik " + number,
                           "Uwagi " + number};
    };
    struct Case
    {
        const char* what;
        // Given without an extension, since the program is expected to add ".csv" itself.
        const char* fileName;
        bool fullAccess;
        // For a guest: the surname searched for, empty for a search of everything.
        QString surname;
        // The heading row comes first, then the applications in the order the list shows them.
        std::vector<QStringList> rows;
    };
    // A guest takes home what the list shows him, never the fields of an application he may not open.
    const Case cases[] = {
        {"clerk, whole list",
         "wszystkie",
         true,
         {},
         {everyField, fieldsOf("EWA", "NOWAK", "1980-01-01", "SP 2", "7", "Archiwum"),
          fieldsOf("JAN", "KOWALSKI", "2001-02-03", "SP 1", "5", "Poradnia"),
          fieldsOf("ŻANETA", "KOWALSKA", "2001-02-03", "SP 1", "15", "Archiwum")}},
        {"guest, one surname",
         "szukane",
         false,
         "KOWALSKA",
         {listed, {"ŻANETA", "KOWALSKA", "2001-02-03", "SP 1", "15"}}},
        {"guest, everything",
         "wszystkie-gosc",
         false,
         {},
         {listed,
          {"EWA", "NOWAK", "1980-01-01", "SP 2", "7"},
          {"JAN", "KOWALSKI", "2001-02-03", "SP 1", "5"},
          {"ŻANETA", "KOWALSKA", "2001-02-03", "SP 1", "15"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The database is opened anew for each case, because the access level is chosen there.
        // Each case also saves under its own name, so a file left by an earlier one cannot pass
        // for its result.
        open(c.fullAccess);
        if (!c.fullAccess) {
            w.registerWindow->setActivePage(RegisterWindow::SearchTab);
            retype("Edit10", c.surname);
            click("Button10");
            // The search has to bring up the list by itself; the test does not switch pages here,
            // so the export that follows works on what the search found.
            ASSERT_EQ(w.registerWindow->activePage(), RegisterWindow::ListTab);
        }
        // Boxes left from opening or searching would otherwise be counted with the one message
        // expected after the save.
        w.dialogs.clear();
        const QString path = file(c.fileName);
        answerFileDialog(path);
        click("ButtonCsv");
        EXPECT_EQ(w.dialogs.texts(), QStringList{"Zapisano plik " + path + ".csv"});
        // Reading through a CSV parser undoes the quoting, so the line break in the applicant
        // compares as part of its field instead of splitting the row.
        EXPECT_EQ(readCsvWithPython((path + ".csv").toStdString()), c.rows);
        // Whoever saved it may read it; nobody else on the machine.
        EXPECT_EQ(QFileInfo(path + ".csv").permissions(), ownerOnly);
    }
}

TEST_F(OutputButtonsTest, PdfAndPreviewOfTheList)
{
    open(true);
    answerFileDialog(file("lista"));
    click("ButtonPdf");
    EXPECT_EQ(w.dialogs.texts(), QStringList{"Zapisano plik " + file("lista.pdf")});
    const QString text = pdfText(w.dir.file("lista.pdf"));
    // The day printed as the add page's date received shows today.
    const QString printed = "wydrukowano " + picker("DateTimePicker2")->text();
    for (const QString& expected :
         {QStringLiteral("Lista wniosków — baza 2007"), printed, QStringLiteral("Wniosków na liście: 3"),
          QStringLiteral("ŻANETA"), QStringLiteral("KOWALSKA"), QStringLiteral("NOWAK"),
          QStringLiteral("strona 1 z 1")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();

    // Stays at -1 if the preview never comes up, so the final check fails in that case too.
    int pages = -1;
    // Has to be set up before the click: the handler reads the page count while the preview is
    // open and then rejects it, so nothing is printed and the click can return.
    whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
        pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
        preview->reject();
    });
    click("ButtonDrukuj");
    EXPECT_EQ(pages, 1);
}

TEST_F(OutputButtonsTest, StatisticsWindowForTheClerk)
{
    open(true);
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    EXPECT_TRUE(button("ButtonStatystyki")->isVisible());
    click("ButtonStatystyki");
    report::StatisticsWindow* window = statisticsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChild<QLabel*>("StatisticsSummary")->text(), "Baza 2007, wniosków: 3");
    QTableWidget* statuses = window->table(session::ByStatus);
    // Two statuses and the closing total: 1 "Poradnia" + 2 "Archiwum" = 3 "Razem". Each check
    // joins the label and the count of a row into one string.
    ASSERT_EQ(statuses->rowCount(), 3);
    EXPECT_EQ(statuses->item(0, 0)->text() + statuses->item(0, 1)->text(), "Poradnia1");
    EXPECT_EQ(statuses->item(1, 0)->text() + statuses->item(1, 1)->text(), "Archiwum2");
    EXPECT_EQ(statuses->item(2, 0)->text() + statuses->item(2, 1)->text(), "Razem3");
    // The qualified call takes the window to look in, since this button belongs to the statistics
    // window and not to the register window.
    testing_support::click(*window, "StatisticsClose");
    QApplication::processEvents();
    EXPECT_EQ(statisticsWindow(), nullptr);
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

// The statistics count every application's reason and decision, which a guest may not open.
TEST_F(OutputButtonsTest, StatisticsAreNotOfferedToAGuest)
{
    open(false);
    searchKowalski();
    EXPECT_FALSE(button("ButtonStatystyki")->isVisible());
    for (const char* name : {"ButtonDrukuj", "ButtonPdf", "ButtonCsv"})
        EXPECT_TRUE(button(name)->isVisible()) << name;
    w.dialogs.clear();
    // Calls the button's own click(), which works on a hidden button where a mouse could not reach
    // it. Hiding the button is thus not enough: the action behind it must refuse a guest as well,
    // with one warning and no window.
    button("ButtonStatystyki")->click();
    QApplication::processEvents();
    EXPECT_EQ(statisticsWindow(), nullptr);
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(w.dialogs.boxes[0].kind, "warning");
}

TEST_F(OutputButtonsTest, OpenedApplicationToPdfWithEveryField)
{
    open(true);
    // Both buttons act on an opened application, so they stay disabled until a row of the list has
    // been opened.
    EXPECT_FALSE(button("ButtonDrukujWniosek")->isEnabled());
    EXPECT_FALSE(button("ButtonPdfWniosku")->isEnabled());
    w.registerWindow->setActivePage(RegisterWindow::ListTab);
    doubleClickRow(2);
    // Confirms that row 2 is ŻANETA before anything is exported; otherwise a changed list order
    // would show up as a long run of missing texts in the PDF.
    ASSERT_EQ(edit("Edit12")->text(), QStringLiteral("ŻANETA"));
    EXPECT_TRUE(button("ButtonDrukujWniosek")->isEnabled());
    answerFileDialog(file("wniosek"));
    click("ButtonPdfWniosku");
    EXPECT_EQ(w.dialogs.texts(), QStringList{"Zapisano plik " + file("wniosek.pdf")});
    const QString text = pdfText(w.dir.file("wniosek.pdf"));
    // The dates as the page's date boxes show them.
    const QString birthDate = picker("DateTimePicker3")->text();
    const QString receivedDate = picker("DateTimePicker5")->text();
    // The applicant is looked for as two texts, "Matka KOWALSKA" and "tel. 123", because the field
    // has a line break between them.
    for (const QString& expected :
         QStringList{"Wniosek nr 15",   "Imię :",       "ŻANETA",           "Nazwisko :", "KOWALSKA",  "Wnioskodawca :",
                     "Matka KOWALSKA",  "tel. 123",     "Data urodzenia :", birthDate,    "Szkoła :",  "SP 1",
                     "Klasa :",         "II",           "Data wpływu :",    receivedDate, "Decyzja :", "Decyzja 15",
                     "Powód badania :", "Powód 15",     "Nr wniosku :",     "Stan :",     "Archiwum",  "Rejonizacja :",
                     "Rejon 15",        "Załączniki :", "Załącznik 15",     "Uwagi :",    "Uwagi 15"})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    // After this button the PDF button must be disabled again, as it was before the row was
    // opened.
    click("Button6");
    EXPECT_FALSE(button("ButtonPdfWniosku")->isEnabled());
}
