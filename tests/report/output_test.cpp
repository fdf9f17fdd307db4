#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "report/documents.h"
#include "report/output.h"
#include "support/external_readers.h"
#include "support/modal_answers.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "listed_records.h"

using namespace testing_support;

namespace {

struct OutputTest : ::testing::Test
{
    void fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
            list.addTexts({QStringLiteral("ŁUCJA"), QStringLiteral("NOWAK%1").arg(i), QStringLiteral("2001-02-03"),
                           QStringLiteral("SP 1"), QString::number(i + 1)});
    }
    report::PrintDocument document() const { return report::listDocument(list, "2007.dbx", QDate(2026, 12, 15)); }
    QString file(const char* name) const { return QString::fromStdString(dir.file(name)); }

    TempDir dir;
    RecordingDialogs dialogs;
    ListedRecords list;
};

} // namespace

TEST_F(OutputTest, PreviewShowsEveryPage)
{
    fill(150);
    QPrinter printer(QPrinter::HighResolution);
    report::setUpPages(printer);
    const int pages = report::documentPages(printer, document());
    ASSERT_GE(pages, 4);
    int shown = -1;
    // The progress window of the painting comes first; the preview is the modal window after it.
    whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
        shown = preview->findChild<QPrintPreviewWidget*>()->pageCount();
        preview->reject();
    });
    report::previewDocument(nullptr, document());
    EXPECT_EQ(shown, pages);
}

TEST_F(OutputTest, PdfGoesWhereTheFileDialogSays)
{
    fill(20);
    answerFileDialog(file("lista"));
    const QString written = report::savePdf(nullptr, dialogs, document(), QStringLiteral("lista-2007.pdf"));
    EXPECT_EQ(written, file("lista.pdf"));
    EXPECT_EQ(pdfPages(dir.file("lista.pdf")), 1);
    EXPECT_EQ(dialogs.boxes, (std::vector<Box>{{"information", "Zapisano plik " + file("lista.pdf")}}));
}

TEST_F(OutputTest, CancelledFileDialogWritesNothing)
{
    fill(20);
    answerFileDialog(QString());
    EXPECT_TRUE(report::savePdf(nullptr, dialogs, document(), QStringLiteral("lista-2007.pdf")).isEmpty());
    answerFileDialog(QString());
    bool built = false;
    EXPECT_TRUE(report::saveCsv(nullptr, dialogs, QStringLiteral("lista-2007.csv"), [&] {
                    built = true;
                    return std::string("x");
                }).isEmpty());
    EXPECT_FALSE(built);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(folderEntries(dir.path()).empty());
}

TEST_F(OutputTest, CancelInTheProgressWindowKeepsTheOldFile)
{
    fill(600);
    writeBytes(dir.file("lista.pdf"), "stary wydruk");
    answerFileDialog(file("lista.pdf"));
    // Replacing the file is asked by the file dialog itself.
    whenShown<QMessageBox>([this](QMessageBox* box) {
        ASSERT_NE(box->button(QMessageBox::Yes), nullptr);
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        whenShown<QProgressDialog>(
            [](QProgressDialog* progress) { QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton); });
    });
    EXPECT_TRUE(report::savePdf(nullptr, dialogs, document(), QStringLiteral("lista-2007.pdf")).isEmpty());
    EXPECT_EQ(readBytes(dir.file("lista.pdf")), "stary wydruk");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"lista.pdf"});
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(OutputTest, CsvGoesWhereTheFileDialogSaysAndAFailedWriteIsReported)
{
    answerFileDialog(file("lista"));
    EXPECT_EQ(
        report::saveCsv(nullptr, dialogs, QStringLiteral("lista-2007.csv"), [] { return std::string("a;b\r\n"); }),
        file("lista.csv"));
    EXPECT_EQ(readBytes(dir.file("lista.csv")), "a;b\r\n");
    EXPECT_EQ(dialogs.boxes, (std::vector<Box>{{"information", "Zapisano plik " + file("lista.csv")}}));
    QString error;
    EXPECT_FALSE(report::writeWholeFile(file("brak/lista.csv"), std::string("x"), error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(OutputTest, PiecesAreWrittenInTheirOrderWhateverTheirSizes)
{
    // Small pieces filling more than one block, a piece larger than a block, small ones again.
    session::PiecedText text;
    std::string expected;
    for (int i = 0; i < 200000; ++i) {
        const std::string piece = std::to_string(i) + ";";
        text.addOwned(piece);
        expected += piece;
    }
    std::string large(3 << 19, 'x');
    large.front() = 'A';
    large.back() = 'Z';
    text.addOwned(large);
    expected += large;
    text.addOwned("koniec\r\n");
    expected += "koniec\r\n";
    ASSERT_GT(expected.size(), std::size_t(2) << 20);
    QString error;
    ASSERT_TRUE(report::writeWholeFile(file("duzy.csv"), text, error)) << error.toStdString();
    EXPECT_EQ(readBytes(dir.file("duzy.csv")), expected);
    EXPECT_EQ(text.size(), expected.size());
}

// A write that stops part way (here at a limit on the size of the files that this process may write: the first
// write takes what fits, the next fails) is reported with the system's reason, and neither the new file nor a part
// of it is left where the old one was.
TEST_F(OutputTest, AWriteThatStopsPartWayIsReportedAndTheOldFileStays)
{
    session::PiecedText text;
    for (int i = 0; i < 5000; ++i)
        text.addOwned(std::to_string(i) + ";wiersz\r\n");
    ASSERT_GT(text.size(), std::size_t(40000));
    writeBytes(dir.file("lista.csv"), "stary");
    struct Limit
    {
        rlimit before = {};
        void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        Limit()
        {
            getrlimit(RLIMIT_FSIZE, &before);
            rlimit limited = before;
            limited.rlim_cur = 32768;
            setrlimit(RLIMIT_FSIZE, &limited);
        }
        ~Limit()
        {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, handler);
        }
    };
    QString error;
    {
        const Limit limit;
        EXPECT_FALSE(report::writeWholeFile(file("lista.csv"), text, error));
    }
    EXPECT_EQ(error, qt_error_string(EFBIG));
    EXPECT_EQ(readBytes(dir.file("lista.csv")), "stary");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"lista.csv"});
    // Without the limit the same text is written whole.
    ASSERT_TRUE(report::writeWholeFile(file("lista.csv"), text, error)) << error.toStdString();
    EXPECT_EQ(readBytes(dir.file("lista.csv")), text.joined());
}

// Exports hold the clinic's applications: only the user who saved one may read it, also when it replaces a file
// that others could read.
TEST_F(OutputTest, WrittenFilesAreForTheirOwnerOnly)
{
    fill(3);
    // A umask that takes nothing away, so that only the program decides; the test's own is back afterwards.
    struct NoUmask
    {
        mode_t before = umask(0);
        ~NoUmask() { umask(before); }
    } noUmask;
    for (const bool pdf : {false, true}) {
        for (const int oldMode : {-1, 0644, 0666}) {
            const QString path = file(pdf ? "lista.pdf" : "lista.csv");
            SCOPED_TRACE(path.toStdString() + " over " +
                         (oldMode < 0 ? "nothing" : "0" + QString::number(oldMode, 8).toStdString()));
            QFile::remove(path);
            if (oldMode >= 0) {
                writeBytes(path.toStdString(), "stary");
                ASSERT_EQ(chmod(path.toLocal8Bit().constData(), static_cast<mode_t>(oldMode)), 0);
            }
            QString error;
            if (pdf)
                ASSERT_EQ(report::writePdf(path, document(), {}, error), report::PaintResult::Done);
            else
                ASSERT_TRUE(report::writeWholeFile(path, std::string("a;b\r\n"), error));
            struct stat written = {};
            ASSERT_EQ(stat(path.toLocal8Bit().constData(), &written), 0);
            EXPECT_EQ(written.st_mode & 07777, 0600u);
            EXPECT_NE(readBytes(path.toStdString()), "stary");
        }
    }
}
