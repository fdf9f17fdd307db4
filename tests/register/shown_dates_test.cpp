// Dates in one form: the list, the printed list and the printed application show a date as the form's date boxes
// show it (the system's short date format, four-digit years); the spreadsheet keeps "yyyy-mm-dd".
#include <QTest>

#include "platform/controls.h"
#include "register/list_page.h"
#include "register/record_pages_fixture.h"
#include "support/external_readers.h"
#include "support/modal_answers.h"

using namespace testing_support;

namespace {

class ShownDatesTest : public RecordPagesTest
{
protected:
    void SetUp() override
    {
        w.registerWindow->schools().setNames({"SP 1", "SP 2"});
        // The year's last day and a day and month that a format cannot swap unseen.
        openDatabase({fullRecord("JAN", "KOWALSKI", "2001-02-03", "SP 1", "5"),
                      fullRecord("EWA", "NOWAK", "1999-12-31", "SP 2", "7")});
        clickSideButton(3);
    }

    // The text of a cell as the list's view shows it.
    QString shownCell(int row, int column) const { return view()->model()->index(row, column).data().toString(); }

    // Opens the row with Enter, as the clerk does, and comes back to the list.
    void openRow(int row)
    {
        clickRow(row);
        QTest::keyClick(view(), Qt::Key_Return);
        ASSERT_EQ(w.registerWindow->activePage(), RegisterWindow::ShowTab);
    }

    QString file(const char* name) const { return QString::fromStdString(w.dir.file(name)); }
};

constexpr int birthDateColumn = 2;

} // namespace

TEST_F(ShownDatesTest, TheListShowsABirthDateAsTheOpenedApplicationsDateBoxDoes)
{
    // Rows by first name: EWA, JAN.
    const struct
    {
        int row;
        const char* stored;
        const char* year;
    } cases[] = {{0, "1999-12-31", "1999"}, {1, "2001-02-03", "2001"}};
    for (const auto& c : cases) {
        const QString listed = shownCell(c.row, birthDateColumn);
        openRow(c.row);
        EXPECT_EQ(listed, picker("DateTimePicker3")->text()) << c.stored;
        EXPECT_TRUE(listed.contains(QString::fromLatin1(c.year))) << listed.toStdString();
        EXPECT_NE(listed, QString::fromLatin1(c.stored));
        // What the spreadsheet and the printing read stays as stored.
        EXPECT_EQ(list().model()->row(c.row)[birthDateColumn], QString::fromLatin1(c.stored));
        clickSideButton(3);
    }
}

TEST_F(ShownDatesTest, PrintedListAndApplicationShowDatesAsTheFormAndTheCsvKeepsThemStored)
{
    const QString shownBirth = shownCell(1, birthDateColumn);
    // An empty add page shows today in its date received.
    const QString today = picker("DateTimePicker2")->text();

    answerFileDialog(file("lista"));
    click("ButtonPdf");
    const QString listPdf = pdfText(w.dir.file("lista.pdf"));
    for (const QString& expected : {QStringLiteral("wydrukowano ") + today, shownBirth, shownCell(0, birthDateColumn)})
        EXPECT_TRUE(listPdf.contains(expected)) << expected.toStdString();
    EXPECT_FALSE(listPdf.contains(QStringLiteral("2001-02-03")));

    answerFileDialog(file("lista"));
    click("ButtonCsv");
    const std::vector<QStringList> csv = readCsvWithPython(w.dir.file("lista.csv"));
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_TRUE(csv[1].contains(QStringLiteral("1999-12-31")));
    EXPECT_TRUE(csv[2].contains(QStringLiteral("2001-02-03")));
    EXPECT_TRUE(csv[2].contains(QStringLiteral("2007-02-15")));

    openRow(1);
    const QString shownReceived = picker("DateTimePicker5")->text();
    EXPECT_EQ(picker("DateTimePicker3")->text(), shownBirth);
    answerFileDialog(file("wniosek"));
    click("ButtonPdfWniosku");
    const QString applicationPdf = pdfText(w.dir.file("wniosek.pdf"));
    for (const QString& expected : {QStringLiteral("Data urodzenia :"), shownBirth, QStringLiteral("Data wpływu :"),
                                    shownReceived, QStringLiteral("wydrukowano ") + today})
        EXPECT_TRUE(applicationPdf.contains(expected)) << expected.toStdString();
    for (const char* stored : {"2001-02-03", "2007-02-15"})
        EXPECT_FALSE(applicationPdf.contains(QString::fromLatin1(stored))) << stored;
}
