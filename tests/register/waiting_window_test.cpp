// "Czekające na decyzję" on the list page: the applications without a decision, oldest first, with their days, those
// past the office's time limit marked; printed, saved as PDF and CSV, and a row opened on the show/change page.
#include <QAbstractItemModel>
#include <QApplication>
#include <QBrush>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/controls.h"
#include "platform/date_picker.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "register/record_pages_fixture.h"
#include "register/waiting_window.h"
#include "support/access_checks.h"
#include "support/external_readers.h"
#include "support/modal_answers.h"
#include "support/view_checks.h"

using namespace testing_support;

namespace {

// Builds a complete application for JAN with the given surname, then replaces the two values that
// the waiting list depends on: the day it came in and its decision. The decision is converted to
// the stored encoding, while the received date is passed already in its stored form, year first.
baza::RequestRecord waiting(const std::string& surname, const std::string& number, const std::string& received,
                            const std::string& decision)
{
    baza::RecordValues values = baza::recordValues(fullRecord("JAN", surname, "2001-02-03", "SP 1", number));
    values.receivedDate = received;
    values.decision = platform::toStored(QString::fromStdString(decision));
    return baza::buildRecord(values, number);
}

// The tests here share five applications and reach the waiting window as the clerk does, by the
// button on the list page. Because that window is a top-level one, it is looked up among the
// application's windows and its controls are found through it, not through the register window.
class WaitingWindowTest : public RecordPagesTest
{
protected:
    // The records are deliberately not in date order, so a list that kept the database's order
    // would fail. KOT has a decision and must not appear; the decision of ŻUK is a single space,
    // which counts as none. With fullAccess false the database is opened as for a guest.
    void open(bool fullAccess = true)
    {
        // Today is 2007-03-15 on the tests' clock.
        openDatabase({waiting("NOWAK", "1", "2007-02-13", ""), waiting("LIS", "2", "2007-01-10", ""),
                      waiting("KOT", "3", "2007-02-01", "Skierowano na badanie"),
                      waiting("SOWA", "4", "2007-02-20", ""), waiting("ŻUK", "5", "2007-02-12", " ")},
                     fullAccess);
        w.registerWindow->setActivePage(RegisterWindow::ListTab);
        w.registerWindow->pressSideButton(RegisterWindow::ListTab);
        activate();
    }
    WaitingWindow* waitingWindow() const
    {
        // Only a visible window counts, since a closed one may still be among the top-level
        // widgets until it is deleted. A null result therefore also serves as the check that the
        // window has closed.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<WaitingWindow*>(window); found && found->isVisible())
                return found;
        return nullptr;
    }
    // Each row's cells as the window shows them, the date, the days, the mark and the surname.
    std::vector<QStringList> rows(WaitingWindow& window) const
    {
        // The cells are read from the model in the order of its rows, so comparing the result
        // checks the sorting together with the texts.
        const QAbstractItemModel* model =
            testing_support::control<platform::ReportView>(window, "WaitingList")->model();
        std::vector<QStringList> shown;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (const int column : {0, 1, 2, 4})
                cells.append(model->index(row, column).data().toString());
            shown.push_back(cells);
        }
        return shown;
    }
    QString file(const char* name) const { return QString::fromStdString(w.dir.file(name)); }
};

QString date(const char* stored)
{
    // The expected dates are made from the stored ones by platform::DateTexts, so the tables below
    // do not tie the test to one way of writing a date.
    return platform::DateTexts().storedText(QString::fromLatin1(stored));
}

} // namespace

TEST_F(WaitingWindowTest, OldestFirstWithTheirDaysAndThoseOverTheLimitMarked)
{
    const QString past = QStringLiteral("po terminie");
    struct Case
    {
        int limit;
        std::vector<QStringList> rows;
        QString summary;
    };
    // The mark needs more days than the limit, not as many. From 2007-02-13 to 2007-03-15 is 30
    // days, so NOWAK is unmarked at a limit of 30, while ŻUK with 31 is marked. At a limit of 20
    // even the 23 days of SOWA are over, and all four are marked.
    const Case cases[] = {
        {30,
         {{date("2007-01-10"), "64", past, "LIS"},
          {date("2007-02-12"), "31", past, "ŻUK"},
          {date("2007-02-13"), "30", "", "NOWAK"},
          {date("2007-02-20"), "23", "", "SOWA"}},
         "Wniosków bez decyzji: 4, po terminie (ponad 30 dni od wpływu): 2"},
        // The office's settings name another limit.
        {20,
         {{date("2007-01-10"), "64", past, "LIS"},
          {date("2007-02-12"), "31", past, "ŻUK"},
          {date("2007-02-13"), "30", past, "NOWAK"},
          {date("2007-02-20"), "23", past, "SOWA"}},
         "Wniosków bez decyzji: 4, po terminie (ponad 20 dni od wpływu): 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // The limit is set before the database and the waiting window are opened, so the window
        // made in this pass works with it.
        w.state.decisionDays = c.limit;
        open();
        // The button's underlined letter is C (Alt+C).
        EXPECT_EQ(button("ButtonCzekajace")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
        click("ButtonCzekajace");
        WaitingWindow* window = waitingWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "Czekające na decyzję — baza 2007");
        // Its buttons have their Alt letters, none twice, and every control a name for a screen reader.
        EXPECT_EQ(testing_support::repeatedAltLetters(*window), std::vector<std::string>());
        EXPECT_EQ(testing_support::buttonsWithoutAltLetter(*window), std::vector<std::string>());
        EXPECT_EQ(testing_support::unnamedControls(*window), std::vector<std::string>());
        EXPECT_EQ(rows(*window), c.rows);
        EXPECT_EQ(testing_support::cutCaptions(*testing_support::control<platform::ReportView>(*window, "WaitingList")),
                  std::vector<std::string>());
        EXPECT_EQ(testing_support::control<QLabel>(*window, "WaitingSummary")->text(), c.summary);
        // The mark shows in colour too: the row is written in dark red.
        const QAbstractItemModel* model =
            testing_support::control<platform::ReportView>(*window, "WaitingList")->model();
        // Column 3 is not the column of the mark, so this shows that the colour reaches other
        // cells of the row. An unmarked row must have no colour of its own.
        for (int row = 0; row < model->rowCount(); ++row)
            EXPECT_EQ(model->index(row, 3).data(Qt::ForegroundRole).isValid(), c.rows[row][2] == past) << row;
        testing_support::click(*window, "WaitingClose");
        // Lets events posted by the click run before the window is looked for again.
        QApplication::processEvents();
        EXPECT_EQ(waitingWindow(), nullptr);
    }
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(WaitingWindowTest, PdfAndCsvAsTheListMakesThem)
{
    open();
    click("ButtonCzekajace");
    WaitingWindow* window = waitingWindow();
    ASSERT_NE(window, nullptr);

    // The answer has to be prepared first, because the file dialog opens during the click and
    // holds it until answered. The name is given without an extension, and the file is then read
    // as czekajace.pdf, so the export has to add it.
    answerFileDialog(file("czekajace"));
    testing_support::click(*window, "WaitingPdf");
    const QString text = pdfText(w.dir.file("czekajace.pdf"));
    for (const QString& expected :
         {QStringLiteral("Czekające na decyzję — baza 2007"), QStringLiteral("po terminie 30 dni: 2"),
          QStringLiteral("LIS"), QStringLiteral("ŻUK"), QStringLiteral("SOWA")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    // KOT has a decision, so it must be missing from the printout as it is from the window.
    EXPECT_FALSE(text.contains(QStringLiteral("KOT")));
    // The mark prints: in the line under the title and in the rows of LIS and ŻUK.
    EXPECT_EQ(text.count(QStringLiteral("po terminie")), 3);

    // The same bare name as for the PDF; the extension alone keeps the two files apart.
    answerFileDialog(file("czekajace"));
    testing_support::click(*window, "WaitingCsv");
    // The dialogs are not cleared between the two exports, so both messages are expected, in the
    // order of the clicks.
    EXPECT_EQ(w.dialogs.texts(),
              (QStringList{"Zapisano plik " + file("czekajace.pdf"), "Zapisano plik " + file("czekajace.csv")}));
    const std::vector<QStringList> csv = readCsvWithPython(w.dir.file("czekajace.csv"));
    // One heading row and the four waiting applications.
    ASSERT_EQ(csv.size(), 5u);
    EXPECT_EQ(csv[0].mid(0, 5), (QStringList{"Data wpływu", "Dni", "Po terminie", "Imię", "Nazwisko"}));
    const QStringList order = {"LIS", "ŻUK", "NOWAK", "SOWA"};
    // Row 0 is the heading, so row 1 is compared with order[0], and so on. The surname is at index
    // 4, as in the heading checked above.
    for (int row = 1; row < 5; ++row)
        EXPECT_EQ(csv[static_cast<std::size_t>(row)][4], order[row - 1]);
    // The file has the date in its stored form, whereas the window shows the text that date()
    // gives.
    EXPECT_EQ(csv[1].mid(0, 3), (QStringList{"2007-01-10", "64", "po terminie"}));
    // Every field of the application follows, as the list's export writes it.
    EXPECT_EQ(csv[1][3 + 8], "Powód 2");
}

TEST_F(WaitingWindowTest, ARowOpensItsApplicationAndAGuestIsNotOffered)
{
    open();
    click("ButtonCzekajace");
    WaitingWindow* window = waitingWindow();
    ASSERT_NE(window, nullptr);
    auto* rows = testing_support::control<platform::ReportView>(*window, "WaitingList");
    rows->setFocus();
    // The second Down reaches the second row, ŻUK. That application is fifth in the database, so
    // opening by the row's position instead of by its record would bring up another one.
    QTest::keyClick(rows, Qt::Key_Down);
    QTest::keyClick(rows, Qt::Key_Down);
    QTest::keyClick(rows, Qt::Key_Return);
    QApplication::processEvents();
    // Opening an application also closes the waiting window and brings the register to its show
    // page.
    EXPECT_EQ(waitingWindow(), nullptr);
    EXPECT_EQ(w.registerWindow->activePage(), RegisterWindow::ShowTab);
    EXPECT_EQ(edit("Edit13")->text(), QStringLiteral("ŻUK"));
    // The number confirms that record 5 itself was opened.
    EXPECT_EQ(edit("Edit16")->text(), "5");

    // A guest may not open what he would count.
    open(false);
    // For a guest the button is hidden altogether, not just disabled, so the window cannot be
    // reached from it.
    EXPECT_FALSE(button("ButtonCzekajace")->isVisible());
}
