/*
 * Writes a list of applications and a single application to PDF files in a temporary folder, then
 * reads them back with pdfPages and pdfText, so the checks rest on what a PDF reader finds and not
 * on the layout code. The list tests build a PrintDocument from generated rows and pass it to
 * writePdf; one also compares the page count with a second count made by pagesOnA4. Another stops
 * a write part way and makes one fail, to check the result codes and that the earlier file keeps
 * its bytes. Dates are expected as shown formats them, so the checks follow the system's date
 * format.
 */
#include <QBuffer>
#include <QLocale>
#include <QPdfWriter>
#include <gtest/gtest.h>

#include "platform/date_picker.h"
#include "platform/text_codec.h"
#include "report/documents.h"
#include "report/output.h"
#include "support/external_readers.h"
#include "support/temp_dir.h"
#include "listed_records.h"

using namespace testing_support;

namespace {

// Rows with Polish letters and a number that tells each one apart.
void fillList(ListedRecords& list, int rows)
{
    // The surname's number is padded to four digits so that no surname is the beginning of
    // another: row 1 gives ŚLĄZAK0001, while a bare ŚLĄZAK1 would also be found inside ŚLĄZAK12
    // and hide a missing row.
    for (int i = 0; i < rows; ++i)
        list.addTexts({QStringLiteral("ŻANETA"), QStringLiteral("ŚLĄZAK%1").arg(i, 4, 10, QLatin1Char('0')),
                       QStringLiteral("2001-02-03"), QStringLiteral("SP 5 Łódź"), QString::number(i + 1)});
}

// A date as the form's date boxes show it: the system's short date format with a four-digit year.
QString shown(const QDate& date)
{
    return QLocale().toString(date, platform::shortDateFormat());
}

// Lays the document out on a writer of its own, with output to a memory buffer, to get a page
// count that does not come from the file under test.
int pagesOnA4(const report::PrintDocument& document)
{
    QBuffer nowhere;
    QPdfWriter writer(&nowhere);
    writer.setResolution(300);
    // Paper size, margins and resolution decide where pages break, so these must go on giving the
    // same breaks as writePdf, or the comparison in the list test fails.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
    return report::documentPages(writer, document);
}

} // namespace

TEST(ListPdf, SeveralPagesWithHeaderAndPageNumbersOnEachAndEveryRow)
{
    TempDir dir;
    ListedRecords list;
    fillList(list, 150);
    const report::PrintDocument document = report::listDocument(list, "2007.dbx", QDate(2026, 12, 15));
    const std::string path = dir.file("lista.pdf");
    QString error;
    // The empty callback means that nothing can stop the write. The check is an ASSERT because the
    // rest of the test reads the file.
    ASSERT_EQ(report::writePdf(QString::fromStdString(path), document, {}, error), report::PaintResult::Done)
        << error.toStdString();

    const int pages = pdfPages(path);
    // With three pages or more there is at least one that is neither first nor last, so the header
    // and page number are checked there too.
    EXPECT_GE(pages, 3);
    EXPECT_EQ(pages, pagesOnA4(document));
    // Page texts are split at form feeds. Skipping empty parts drops the piece left behind a form
    // feed that ends the last page, which would otherwise count as a page.
    const QStringList pageTexts = pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    for (int p = 0; p < pages; ++p) {
        const QString& text = pageTexts[p];
        EXPECT_TRUE(text.contains(QStringLiteral("Lista wniosków — baza 2007"))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("wydrukowano ") + shown(QDate(2026, 12, 15)))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("Imię"))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("Data urodzenia"))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("strona %1 z %2").arg(p + 1).arg(pages))) << p;
    }
    const QString all = pageTexts.join(QString());
    for (int i = 0; i < 150; ++i)
        EXPECT_TRUE(all.contains(QStringLiteral("ŚLĄZAK%1").arg(i, 4, 10, QLatin1Char('0')))) << i;
    // An exact count also notices a row printed twice, for example on both sides of a page break,
    // which the search for each surname above would let pass.
    EXPECT_EQ(all.count(QStringLiteral("SP 5 Łódź")), 150);
    // Dates as the form shows them, never as stored.
    EXPECT_EQ(all.count(shown(QDate(2001, 2, 3))), 150);
    EXPECT_FALSE(all.contains(QStringLiteral("2001-02-03")));
    EXPECT_EQ(all.count(QStringLiteral("ŻANETA")), 150);
}

TEST(ListPdf, StoppedOrFailedWriteLeavesTheOldFileAsItWas)
{
    TempDir dir;
    ListedRecords list;
    fillList(list, 300);
    const report::PrintDocument document = report::listDocument(list, "2007.dbx", QDate(2026, 12, 15));
    const std::string path = dir.file("lista.pdf");
    writeBytes(path, "stary plik");
    QString error;
    int lastPage = 0;
    // Returning false asks writePdf to stop: page 1 gives true, page 2 gives false. A lastPage of
    // 2 afterwards shows that no later page was reported once the stop was asked for.
    const auto stopAtTwo = [&](int page, int) {
        lastPage = page;
        return page < 2;
    };
    EXPECT_EQ(report::writePdf(QString::fromStdString(path), document, stopAtTwo, error), report::PaintResult::Stopped);
    EXPECT_EQ(lastPage, 2);
    EXPECT_EQ(readBytes(path), "stary plik");
    // The old file must be the folder's sole entry, so a stopped write may not leave a partial or
    // temporary file beside it.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"lista.pdf"});

    // The folder "brak" is never created, so the file cannot be opened for writing. This must come
    // back as Failed with a text in error, unlike the stop above.
    EXPECT_EQ(report::writePdf(QString::fromStdString(dir.file("brak/lista.pdf")), document, {}, error),
              report::PaintResult::Failed);
    EXPECT_FALSE(error.isEmpty());
}

TEST(ApplicationPdf, EveryFieldLabelledAsOnThePage)
{
    TempDir dir;
    std::array<std::string, session::fieldCount> texts;
    // One value for each field, in field order. The loop below indexes this array up to
    // fieldCount, and the later loop looks for each value in the PDF, so a new field needs a new
    // entry here.
    const QString values[] = {QStringLiteral("ŻANETA"),
                              QStringLiteral("ŚLĄZAK"),
                              QStringLiteral("Matka Zofia\r\nul. Długa 5"),
                              QStringLiteral("2001-02-03"),
                              QStringLiteral("SP 5 Łódź"),
                              QStringLiteral("3A"),
                              QStringLiteral("2007-02-01"),
                              QStringLiteral("Orzeczenie wydane"),
                              QStringLiteral("Trudności w czytaniu"),
                              QStringLiteral("123"),
                              QStringLiteral("Archiwum"),
                              QStringLiteral("Rejon północny"),
                              QStringLiteral("Opinia szkoły\r\nZaświadczenie"),
                              QStringLiteral("Pilne")};
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = platform::toStored(values[i]);
    const std::string path = dir.file("wniosek.pdf");
    QString error;
    ASSERT_EQ(report::writePdf(QString::fromStdString(path),
                               report::applicationDocument(texts, "2007.dbx", QDate(2026, 12, 15)), {}, error),
              report::PaintResult::Done);
    EXPECT_EQ(pdfPages(path), 1);
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Wniosek nr 123")));
    EXPECT_TRUE(text.contains(QStringLiteral("strona 1 z 1")));
    for (const QString& caption : session::fieldCaptions())
        EXPECT_TRUE(text.contains(caption + QStringLiteral(" :"))) << caption.toStdString();
    for (const QString& value : values) {
        // The dates as the form shows them.
        const QDate date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
        // Parsing picks out the two dates, 2001-02-03 and 2007-02-01; texts such as "3A" or "123"
        // do not parse and are looked for as they stand.
        if (date.isValid()) {
            EXPECT_TRUE(text.contains(shown(date))) << value.toStdString();
            EXPECT_FALSE(text.contains(value)) << value.toStdString();
            continue;
        }
        // A value of several lines is searched line by line, since the extracted text need not
        // keep the same line ends: the applicant gives "Matka Zofia" and "ul. Długa 5".
        for (const QString& line : value.split(QStringLiteral("\r\n")))
            EXPECT_TRUE(text.contains(line)) << line.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("wydrukowano ") + shown(QDate(2026, 12, 15))));
}
