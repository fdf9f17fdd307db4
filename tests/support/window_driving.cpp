/*
 * Turns a user's actions into Qt test events and reads results back from recorded dialogs or from
 * the database file's bytes. The input helpers set the focus first and then send events, so the
 * widgets' own handlers run. Failures are recorded through gtest and do not throw. The readers
 * work from the file alone, so they show what was written and not what a window holds.
 */
#include "support/window_driving.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cstring>

#include "register/form_error_window.h"
#include "register/register_window.h"
#include "session/register_session.h"
#include "startup/login_window.h"
#include "support/temp_dir.h"
#include "support/typing.h"

namespace testing_support {

void activate(QWidget& window)
{
    if (QApplication::activeWindow() == &window)
        return;
    window.activateWindow();
    // A window that does not become active in time fails the test, but the caller still goes on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

void click(QWidget& window, const char* name)
{
    activate(window);
    QTest::mouseClick(control<QAbstractButton>(window, name), Qt::LeftButton);
}

void retype(QLineEdit* box, const QString& text)
{
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    // Without this key an empty text would leave the old contents in place, only selected.
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}

void retype(QPlainTextEdit* box, const QString& text)
{
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Return goes before every line but the first: "a", an empty line and "b" give two Returns
    // with nothing typed between them.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(box, Qt::Key_Return);
        typeText(box, lines[i]);
    }
}

void choose(QComboBox* box, const QString& entry)
{
    box->setFocus(Qt::TabFocusReason);
    // Starting from the first entry lets the downward search reach them all; the third entry takes
    // two Down keys. The count limits the loop when the entry is not in the list.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != entry; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    // A failed assertion returns from this function only, and the calling test continues.
    ASSERT_EQ(box->currentText(), entry) << box->objectName().toStdString();
}

void typeDate(QDateEdit* picker, const QDate& date)
{
    picker->setFocus(Qt::TabFocusReason);
    // Keeps only the letters of the picker's format, so no separators are typed. With d.MM.yyyy
    // the letters dMMyyyy become ddMMyyyy, and 15 March 2007 is typed as 15032007.
    QString digits;
    for (const QChar c : picker->displayFormat())
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
            digits.append(c);
    // One section per letter run, written with as many digits as the section takes.
    digits.replace(QRegularExpression(QStringLiteral("d+")), QStringLiteral("dd"));
    digits.replace(QRegularExpression(QStringLiteral("M+")), QStringLiteral("MM"));
    QTest::keyClicks(picker, date.toString(digits));
    ASSERT_EQ(picker->date(), date) << picker->objectName().toStdString() << " shows " << picker->text().toStdString();
}

void closeFormErrors(FormErrorWindow& formErrors, QWidget& registerWindow)
{
    QTest::mouseClick(formErrors.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    activate(registerWindow);
}

void logIn(LoginWindow& login, const QString& password)
{
    // Only a register window that has a session is waited for, so a login that opened none passes
    // straight through.
    logInWithoutWaiting(login, password);
    // The day's first copy runs beside the clerk's work; the tests go on once it has ended, as if it were instant.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* registerWindow = qobject_cast<RegisterWindow*>(window); registerWindow && registerWindow->session())
            registerWindow->session()->finishDayCopy();
}

void logInWithoutWaiting(LoginWindow& login, const QString& password)
{
    retype(control<QLineEdit>(login, "Edit1"), password);
    QTest::mouseClick(control<QPushButton>(login, "Button1"), Qt::LeftButton);
}

std::vector<std::string> shown(const RecordingDialogs& dialogs)
{
    std::vector<std::string> result;
    for (const auto& shownBox : dialogs.boxes)
        result.push_back((shownBox.kind + QStringLiteral(": ") + shownBox.text).toStdString());
    return result;
}

std::string box(const char* kind, const QString& text)
{
    // Builds the same form as shown(), so a test can compare the two directly.
    return (QString::fromLatin1(kind) + QStringLiteral(": ") + text).toStdString();
}

std::vector<baza::RequestRecord> storedRecords(const std::string& databasePath)
{
    const std::string bytes = readBytes(databasePath);
    // A missing file reads as no bytes and also ends here, with an empty list.
    if (bytes.size() < baza::headerSize)
        return {};
    // The division drops an incomplete last record: if the header took 100 bytes and a record 50,
    // a file of 230 bytes would give 2 records.
    std::vector<baza::RequestRecord> records((bytes.size() - baza::headerSize) / baza::recordSize);
    // The bytes are copied into real records because a string's buffer need not be aligned for
    // them.
    for (std::size_t i = 0; i < records.size(); ++i)
        std::memcpy(&records[i], bytes.data() + baza::recordOffset(i), baza::recordSize);
    return records;
}

std::vector<baza::RecordValues> storedValues(const std::string& databasePath)
{
    std::vector<baza::RecordValues> values;
    for (const baza::RequestRecord& record : storedRecords(databasePath))
        values.push_back(baza::recordValues(record));
    return values;
}

} // namespace testing_support
