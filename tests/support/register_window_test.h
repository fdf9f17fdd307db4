// The window fixture of the register window's tests: the windows on a temporary program folder, shown and
// active, with the controls found by name and driven as a user drives them.
#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "storage/records.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPoint;
class QPushButton;
class ListPage;

namespace platform {
class DatePicker;
class ReportView;
} // namespace platform

namespace testing_support {

class RegisterWindowTest : public ::testing::Test
{
protected:
    RegisterWindowTest();

    template <typename T = QWidget> T* control(const char* name) const
    {
        return testing_support::control<T>(*w.registerWindow, name);
    }
    QLineEdit* edit(const char* name) const;
    QPlainTextEdit* memo(const char* name) const;
    QComboBox* combo(const char* name) const;
    platform::DatePicker* picker(const char* name) const;
    QPushButton* button(const char* name) const;
    ListPage& list() const;
    platform::ReportView* view() const;

    void activate() const;
    void click(const char* name) const;
    void clickSideButton(int number) const;
    void clickTab(int index) const;
    void retype(const char* name, const QString& text) const;
    void retype(QLineEdit* box, const QString& text) const;
    void retype(QPlainTextEdit* box, const QString& text) const;
    void retypeMemo(const char* name, const QString& text) const;
    void choose(const char* name, const QString& entry) const;
    void choose(QComboBox* box, const QString& entry) const;
    void typeDate(const char* name, const QDate& date) const;
    // What choosing a day in the drop-down calendar does.
    void setDate(const char* name, const QDate& date) const;
    void closeFormErrors() const;
    void clickRow(int row) const;
    void doubleClickRow(int row) const;
    void doubleClickAt(const QPoint& inViewport) const;
    // The texts of one column of the list, top to bottom.
    QStringList column(int c) const;

    // The test's database, data/2007.dbx.
    std::string databasePath() const { return w.dataDir() + "2007.dbx"; }
    std::vector<baza::RequestRecord> storedRecords() const;
    std::vector<baza::RecordValues> storedValues() const;

    RegisterWindows w;
};

} // namespace testing_support
