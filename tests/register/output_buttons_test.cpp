#include <QApplication>
#include <QChartView>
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

class OutputButtonsTest : public RecordPagesTest
{
protected:
    void open(bool fullAccess)
    {
        openDatabase({fullRecord("JAN", "KOWALSKI", "2001-02-03", "SP 1", "5"),
                      fullRecord("ŻANETA", "KOWALSKA", "2001-02-03", "SP 1", "15", "Archiwum"),
                      fullRecord("EWA", "NOWAK", "1980-01-01", "SP 2", "7", "Archiwum")},
                     fullAccess);
        w.form1->schools().setNames({"SP 1", "SP 2"});
    }
    // A guest has only the search: the list shows what it found.
    void searchKowalski()
    {
        w.form1->setActivePage(TForm1::SearchTab);
        retype("Edit10", QStringLiteral("KOWALSKA"));
        click("Button10");
        w.form1->setActivePage(TForm1::ListTab);
    }
    QString file(const char* name) const { return QString::fromStdString(w.dir.file(name)); }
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
    for (const bool fullAccess : {true, false}) {
        SCOPED_TRACE(fullAccess ? "clerk" : "guest");
        open(fullAccess);
        if (!fullAccess)
            searchKowalski();
        w.dialogs.clear();
        const QString path = file(fullAccess ? "wszystkie" : "szukane");
        answerFileDialog(path);
        click("ButtonCsv");
        EXPECT_EQ(w.dialogs.texts(), QStringList{"Zapisano plik " + path + ".csv"});
        const std::vector<QStringList> rows = readCsvWithPython((path + ".csv").toStdString());
        std::vector<QStringList> expected = {{"Imię", "Nazwisko", "Wnioskodawca", "Data urodzenia", "Szkoła", "Klasa",
                                              "Data wpływu", "Decyzja", "Powód badania", "Nr wniosku", "Stan",
                                              "Rejonizacja", "Załączniki", "Uwagi"}};
        if (fullAccess)
            expected.push_back({"EWA", "NOWAK", "Matka NOWAK\r\ntel. 123", "1980-01-01", "SP 2", "II", "2007-02-17",
                                "Decyzja 7", "Powód 7", "7", "Archiwum", "Rejon 7", "Załącznik 7", "Uwagi 7"});
        if (fullAccess)
            expected.push_back({"JAN", "KOWALSKI", "Matka KOWALSKI\r\ntel. 123", "2001-02-03", "SP 1", "II",
                                "2007-02-15", "Decyzja 5", "Powód 5", "5", "Poradnia", "Rejon 5", "Załącznik 5",
                                "Uwagi 5"});
        expected.push_back({"ŻANETA", "KOWALSKA", "Matka KOWALSKA\r\ntel. 123", "2001-02-03", "SP 1", "II",
                            "2007-02-15", "Decyzja 15", "Powód 15", "15", "Archiwum", "Rejon 15", "Załącznik 15",
                            "Uwagi 15"});
        EXPECT_EQ(rows, expected);
    }
}

TEST_F(OutputButtonsTest, PdfAndPreviewOfTheList)
{
    open(true);
    answerFileDialog(file("lista"));
    click("ButtonPdf");
    EXPECT_EQ(w.dialogs.texts(), QStringList{"Zapisano plik " + file("lista.pdf")});
    const QString text = pdfText(w.dir.file("lista.pdf"));
    for (const char* expected : {"Lista wniosków — baza 2007", "wydrukowano 2007-03-15", "Wniosków na liście: 3",
                                 "ŻANETA", "KOWALSKA", "NOWAK", "strona 1 z 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    int pages = -1;
    whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
        pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
        preview->reject();
    });
    click("ButtonDrukuj");
    EXPECT_EQ(pages, 1);
}

TEST_F(OutputButtonsTest, StatisticsWindowForTheClerkAndTheGuest)
{
    for (const bool fullAccess : {true, false}) {
        SCOPED_TRACE(fullAccess ? "clerk" : "guest");
        open(fullAccess);
        click("ButtonStatystyki");
        report::StatisticsWindow* window = statisticsWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->findChild<QLabel*>("StatisticsSummary")->text(), "Baza 2007, wniosków: 3");
        QTableWidget* statuses = window->table(report::ByStatus);
        ASSERT_EQ(statuses->rowCount(), 3);
        EXPECT_EQ(statuses->item(0, 0)->text() + statuses->item(0, 1)->text(), "Poradnia1");
        EXPECT_EQ(statuses->item(1, 0)->text() + statuses->item(1, 1)->text(), "Archiwum2");
        EXPECT_EQ(statuses->item(2, 0)->text() + statuses->item(2, 1)->text(), "Razem3");
        testing_support::click(*window, "StatisticsClose");
        QApplication::processEvents();
        EXPECT_EQ(statisticsWindow(), nullptr);
    }
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(OutputButtonsTest, OpenedApplicationToPdfWithEveryField)
{
    open(true);
    EXPECT_FALSE(button("ButtonDrukujWniosek")->isEnabled());
    EXPECT_FALSE(button("ButtonPdfWniosku")->isEnabled());
    w.form1->setActivePage(TForm1::ListTab);
    doubleClickRow(2);
    ASSERT_EQ(edit("Edit12")->text(), QStringLiteral("ŻANETA"));
    EXPECT_TRUE(button("ButtonDrukujWniosek")->isEnabled());
    answerFileDialog(file("wniosek"));
    click("ButtonPdfWniosku");
    EXPECT_EQ(w.dialogs.texts(), QStringList{"Zapisano plik " + file("wniosek.pdf")});
    const QString text = pdfText(w.dir.file("wniosek.pdf"));
    for (const char* expected :
         {"Wniosek nr 15",   "Imię :",       "ŻANETA",           "Nazwisko :", "KOWALSKA",  "Wnioskodawca :",
          "Matka KOWALSKA",  "tel. 123",     "Data urodzenia :", "2001-02-03", "Szkoła :",  "SP 1",
          "Klasa :",         "II",           "Data wpływu :",    "2007-02-15", "Decyzja :", "Decyzja 15",
          "Powód badania :", "Powód 15",     "Nr wniosku :",     "Stan :",     "Archiwum",  "Rejonizacja :",
          "Rejon 15",        "Załączniki :", "Załącznik 15",     "Uwagi :",    "Uwagi 15"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    click("Button6");
    EXPECT_FALSE(button("ButtonPdfWniosku")->isEnabled());
}
