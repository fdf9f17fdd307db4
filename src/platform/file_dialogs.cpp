/*
 * Runs one application-modal save dialog that starts in the user's documents folder and returns
 * the path chosen there.
 */
#include "platform/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace platform {

QString askSavePath(QWidget* parent, const QString& caption, const QString& suggestedName, const QString& filter,
                    const QString& suffix)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents folder that is unknown or does not exist on disk gives way to the home folder.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setObjectName(QStringLiteral("SaveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) yields an empty text, not a failure, for an empty list.
    return dialog.selectedFiles().value(0);
}

} // namespace platform
