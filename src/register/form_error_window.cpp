/*
 * Collects the messages of failed checks in a read-only text and shows them while the register
 * window is disabled. The caller adds its lines first and then calls showFormErrors. Showing
 * disables the register window; hiding clears the lines, enables it again and hands the keyboard
 * back, so the next round starts empty.
 */
#include "register/form_error_window.h"

#include <QGroupBox>
#include <QHideEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/access.h"

FormErrorWindow::FormErrorWindow(QWidget* registerWindow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , m_registerWindow(registerWindow)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Błąd w formularzu!"));
    setFixedSize(380, 240);

    auto* group = new QGroupBox(QStringLiteral("Pola do poprawienia w formularzu"), this);
    m_memo = new QPlainTextEdit(group);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setAccessibleName(group->title());
    m_memo->setFrameShape(QFrame::NoFrame);
    m_memo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: palette(window); color: red; }"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_memo);

    m_close = new QPushButton(QStringLiteral("&Zamknij"), this);
    m_close->setObjectName(QStringLiteral("BitBtn1"));
    m_close->setDefault(true);
    m_close->setAutoDefault(true);
    connect(m_close, &QPushButton::clicked, this, &FormErrorWindow::acknowledge);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_close, 0, Qt::AlignHCenter);
}

void FormErrorWindow::addFormError(const QString& line)
{
    m_memo->appendPlainText(line);
}

void FormErrorWindow::showFormErrors(QWidget* focusAfter)
{
    // Held in a QPointer, which turns null if the field is destroyed while the window is open;
    // hideEvent then moves no focus.
    m_focusAfter = focusAfter;
    show();
    raise();
    activateWindow();
    m_close->setFocus();
}

QStringList FormErrorWindow::lines() const
{
    const QString text = m_memo->toPlainText();
    // Splitting an empty text would give a list with one empty line, so no errors are answered
    // with an empty list.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void FormErrorWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A screen reader reads out what is to be put right, as it reads a message box.
    platform::announce(this, windowTitle(), lines().join(QLatin1Char('\n')));
    m_registerWindow->setEnabled(false);
}

void FormErrorWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // A spontaneous hide comes from the window system, so the lines stay and the register window
    // remains disabled.
    if (event->spontaneous())
        return;
    m_memo->clear();
    // Must come before the focus is set, since a field in a disabled window cannot take the
    // keyboard.
    m_registerWindow->setEnabled(true);
    if (m_focusAfter) {
        m_registerWindow->activateWindow();
        m_focusAfter->setFocus(Qt::OtherFocusReason);
    }
}

void FormErrorWindow::acknowledge()
{
    // Closing hides the window, so the clean-up is left to hideEvent.
    close();
}
