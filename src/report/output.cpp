#include "report/output.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <memory>

#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/progress_window.h"

namespace report {

namespace {

// Short documents paint in a blink; a progress window for them would only flash.
constexpr int pagesWithoutProgress = 3;

// A progress window that appears for long documents only; the returned progress stops when it is cancelled.
class Progress
{
public:
    Progress(QWidget* parent, QPagedPaintDevice& device, const PrintDocument& document)
    {
        if (documentPages(device, document) <= pagesWithoutProgress)
            return;
        m_dialog = platform::makeProgressWindow(parent, QStringLiteral("PrintProgress"), QStringLiteral("Wydruk"),
                                                QStringLiteral("Przygotowuję wydruk…"), QStringLiteral("Anuluj"), 0);
    }

    PageProgress callback()
    {
        if (!m_dialog)
            return {};
        return [this](int page, int pages) {
            m_dialog->setMaximum(pages);
            m_dialog->setLabelText(QStringLiteral("Strona %1 z %2…").arg(page).arg(pages));
            m_dialog->setValue(page);
            QApplication::processEvents();
            return !m_dialog->wasCanceled();
        };
    }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

// Opens the file to be written, for its owner only, before anything is written to it: QSaveFile alone gives a new
// file what the umask leaves of 0666 and a replacing one the old file's permissions, either of which may let every
// user of the computer read it.
bool openForOwner(QSaveFile& file)
{
    // A file that is not committed is removed with the QSaveFile; the error string says what failed.
    return file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

void setUpPages(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
}

PaintResult writePdf(const QString& path, const PrintDocument& document, const PageProgress& progress, QString& error)
{
    QSaveFile file(path);
    if (!openForOwner(file)) {
        error = file.errorString();
        return PaintResult::Failed;
    }
    PaintResult result = PaintResult::Failed;
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("Korvel"));
        setUpPages(writer);
        result = paintDocument(writer, document, progress);
    }
    if (result != PaintResult::Done) {
        file.cancelWriting();
        error = file.errorString();
        return result;
    }
    if (!file.commit()) {
        error = file.errorString();
        return PaintResult::Failed;
    }
    return PaintResult::Done;
}

bool writeWholeFile(const QString& path, const session::PiecedText& text, QString& error)
{
    QSaveFile file(path);
    bool written = openForOwner(file);
    // What a write leaves is written again, so that a write that cannot go on says why: a full disk first takes what
    // fits and fails only at the next write.
    const auto write = [&](std::string_view bytes) {
        while (written && !bytes.empty()) {
            const qint64 done = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
            written = done > 0;
            if (written)
                bytes.remove_prefix(static_cast<std::size_t>(done));
        }
    };
    text.forEachBlock(std::size_t(1) << 20, write);
    written = written && file.commit();
    if (!written)
        error = file.errorString();
    return written;
}

void previewDocument(QWidget* parent, const PrintDocument& document)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.title);
    setUpPages(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QStringLiteral("Podgląd wydruku — %1").arg(document.title));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        Progress progress(&preview, *target, document);
        paintDocument(*target, document, progress.callback());
    });
    preview.resize(900, 700);
    preview.exec();
}

QString savePdf(QWidget* parent, platform::Dialogs& dialogs, const PrintDocument& document,
                const QString& suggestedName)
{
    const QString path = platform::askSavePath(parent, QStringLiteral("Zapisz jako PDF"), suggestedName,
                                               QStringLiteral("Dokument PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return {};
    // Only the page size and resolution matter for counting the pages; nothing is written here.
    QBuffer nowhere;
    QPdfWriter measuring(&nowhere);
    measuring.setResolution(300);
    setUpPages(measuring);
    Progress progress(parent, measuring, document);
    QString error;
    const PaintResult result = writePdf(path, document, progress.callback(), error);
    if (result == PaintResult::Failed) {
        dialogs.error(QStringLiteral("Nie udało się zapisać pliku %1: %2").arg(path, error));
        return {};
    }
    if (result != PaintResult::Done)
        return {};
    dialogs.information(QStringLiteral("Zapisano plik %1").arg(QDir::toNativeSeparators(path)));
    return path;
}

QString saveCsv(QWidget* parent, platform::Dialogs& dialogs, const QString& suggestedName,
                const std::function<ExportText()>& build)
{
    const QString path = platform::askSavePath(parent, QStringLiteral("Eksport CSV"), suggestedName,
                                               QStringLiteral("Plik CSV (*.csv)"), QStringLiteral("csv"));
    if (path.isEmpty())
        return {};
    const ExportText built = build();
    if (built.wasCancelled)
        return {};
    if (!built.failure.isEmpty()) {
        dialogs.warning(
            QStringLiteral("Nie zapisano pliku %1: %2.").arg(QDir::toNativeSeparators(path), built.failure));
        return {};
    }
    QString error;
    if (!writeWholeFile(path, built.text, error)) {
        dialogs.error(QStringLiteral("Nie udało się zapisać pliku %1: %2").arg(path, error));
        return {};
    }
    dialogs.information(QStringLiteral("Zapisano plik %1").arg(QDir::toNativeSeparators(path)));
    return path;
}

} // namespace report
