#include "platform/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

int showBox(QMessageBox::Icon icon, const QString& title, const QString& text, bool yesNo)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // Stay above the always-on-top login and busy windows.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // A screen reader reads the box out when it shows (Qt raises the alert): its title, then what it says.
    box.setAccessibleName(title);
    box.setAccessibleDescription(text);
    if (yesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("&Tak"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("&Nie"), QMessageBox::NoRole);
        // Enter answers "Nie": no question asked here may be answered "Tak" by a key pressed out of habit.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? QMessageBox::Yes : QMessageBox::No;
    }
    QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return QMessageBox::Ok;
}

} // namespace

void MessageBoxDialogs::information(const QString& text)
{
    showBox(QMessageBox::Information, QStringLiteral("Informacja"), text, false);
}

void MessageBoxDialogs::warning(const QString& text)
{
    showBox(QMessageBox::Warning, QStringLiteral("Ostrzeżenie"), text, false);
}

void MessageBoxDialogs::error(const QString& text)
{
    showBox(QMessageBox::Critical, QStringLiteral("Błąd"), text, false);
}

bool MessageBoxDialogs::question(const QString& text)
{
    return showBox(QMessageBox::Question, QStringLiteral("Potwierdzenie"), text, true) == QMessageBox::Yes;
}

} // namespace platform
