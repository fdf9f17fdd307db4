// Driving the windows as a user does: keys and clicks on controls found by their names, and reading back what
// the user would see or what reached the disk.
#pragma once

#include <QDate>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "storage/records.h"
#include "support/recording_dialogs.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class FormErrorWindow;
class LoginWindow;

namespace testing_support {

template <typename T> T* control(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << window.objectName().toStdString() << " has no " << name;
    return found;
}

// A box or another window takes the activation while it shows; the user's next click brings the window back.
void activate(QWidget& window);
void click(QWidget& window, const char* name);

// Replaces what the box holds, as a user does: select all, delete, type.
void retype(QLineEdit* box, const QString& text);
// Memo lines are typed with Return between them.
void retype(QPlainTextEdit* box, const QString& text);
// Enters the drop-down list as a user does (Tab), then moves through its entries with the arrow keys.
void choose(QComboBox* box, const QString& entry);
// Entering the picker with Tab selects its first section; the digits then fill the sections in the order of the
// short date format, each section moving on to the next when full.
void typeDate(QDateEdit* picker, const QDate& date);
// Closes the form-error window with its button; the register window is usable again.
void closeFormErrors(FormErrorWindow& formErrors, QWidget& registerWindow);
void logIn(LoginWindow& login, const QString& password);
// The click alone: the day's first copy may still run when it returns.
void logInWithoutWaiting(LoginWindow& login, const QString& password);

// "kind: text" per box, in the order shown.
std::vector<std::string> shown(const RecordingDialogs& dialogs);
std::string box(const char* kind, const QString& text);

// The records of a database file as its bytes hold them, and their texts as a save wrote them.
std::vector<baza::RequestRecord> storedRecords(const std::string& databasePath);
std::vector<baza::RecordValues> storedValues(const std::string& databasePath);

} // namespace testing_support
