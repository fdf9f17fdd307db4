/*
 * Asks for the data folder in a small dialog and accepts only when that folder exists or could be
 * made. The browse button merely fills the edit box; the accept button runs takeFolder, which
 * reads the box, makes the folder, remembers it and stores it in m_chosen before closing. A
 * mistake leaves the dialog open with the focus back in the box.
 */
#include "startup/data_folder_window.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/access.h"
#include "platform/dialogs.h"

namespace {

// For display only in this window's labels, box and messages; the paths themselves are kept as
// bytes.
QString folderText(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

} // namespace

DataFolderWindow::DataFolderWindow(platform::Dialogs& dialogs, DataFolderSettings& settings,
                                   const std::string& proposed, const std::string& home)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_dialogs(dialogs)
    , m_settings(settings)
    , m_home(home)
{
    setObjectName(QStringLiteral("DataFolderWindow"));
    setWindowTitle(QStringLiteral("Korvel – folder danych"));

    auto* intro = new QLabel(
        QStringLiteral("Gdzie Korvel ma trzymać bazy wniosków i listę szkół?\n\n"
                       "Wybierz folder na tym komputerze albo na dysku wspólnym biura, jeśli na rejestrze pracuje "
                       "kilka stanowisk.\n"
                       "Program zapamięta wybór i przy następnych uruchomieniach już nie zapyta."),
        this);
    intro->setObjectName(QStringLiteral("introLabel"));
    m_folder = new QLineEdit(folderText(proposed), this);
    m_folder->setObjectName(QStringLiteral("folderEdit"));
    m_folder->setMinimumWidth(360);
    m_browse = new QPushButton(QStringLiteral("&Wybierz…"), this);
    m_browse->setObjectName(QStringLiteral("browseButton"));
    // Without this, a focused push button in a dialog takes over as the default one. Here Enter in
    // the folder box stays with the accept button.
    m_browse->setAutoDefault(false);
    m_accept = new QPushButton(QStringLiteral("&Dalej"), this);
    m_accept->setObjectName(QStringLiteral("acceptButton"));
    m_accept->setDefault(true);
    m_close = new QPushButton(QStringLiteral("&Zamknij"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAutoDefault(false);

    auto* folderRow = new QHBoxLayout;
    auto* folderCaption = new QLabel(QStringLiteral("Folder danych : "), this);
    folderCaption->setBuddy(m_folder);
    folderRow->addWidget(folderCaption);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_accept);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addSpacing(8);
    layout->addLayout(folderRow);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The window keeps to the size its contents ask for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_browse, &QPushButton::clicked, this, &DataFolderWindow::browse);
    connect(m_accept, &QPushButton::clicked, this, &DataFolderWindow::takeFolder);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    platform::nameAfterLabels(this);
    m_folder->setFocus();
    // The proposal is selected whole, so typing replaces it at once, while Enter takes it as it
    // stands.
    m_folder->selectAll();
}

// Starts from the folder now in the box. Cancelling leaves the box as it was, and nothing is
// created or remembered until takeFolder runs.
void DataFolderWindow::browse()
{
    QFileDialog dialog(this, QStringLiteral("Folder danych"), m_folder->text());
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_folder->setText(dialog.selectedFiles().first());
}

// The order matters: the path is made absolute, then the folder is created, and only then is it
// remembered, so a folder that could not be made never reaches the settings.
void DataFolderWindow::takeFolder()
{
    // Blanks around the typed name are dropped, and a relative name is taken from the folder the
    // program was started in. With home "/home/u", "~/dane" gives "/home/u/dane/".
    const std::string path =
        folderPath(QFile::encodeName(m_folder->text().trimmed()).toStdString(), m_home, currentFolder());
    // folderPath returns an empty path only for empty text, so this catches a box left empty or
    // holding only blanks.
    if (path.empty()) {
        m_dialogs.information(QStringLiteral("Podaj folder danych."));
        m_folder->setFocus();
        return;
    }
    const std::string cause = makeDataFolder(path);
    if (!cause.empty()) {
        m_dialogs.warning(QStringLiteral("Nie można utworzyć folderu danych\n%1\n%2")
                              .arg(folderText(path), QString::fromStdString(cause)));
        m_folder->setFocus();
        return;
    }
    // Failing to remember is no reason to stop: the folder exists and serves this run, so the
    // warning is shown and the dialog is still accepted.
    if (!m_settings.remember(path))
        m_dialogs.warning(QStringLiteral("Nie udało się zapamiętać folderu danych w pliku\n%1\n"
                                         "Program zapyta o niego ponownie przy następnym uruchomieniu.")
                              .arg(m_settings.file()));
    // Set before accept, since chosen() is read once the dialog has closed.
    m_chosen = DataFolder{path, DataFolderSource::FirstStart};
    accept();
}
