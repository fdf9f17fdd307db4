// Driving the search and show/change pages as a user does, over a database written for the test.
#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "storage/records.h"
#include "support/windows_fixture.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class ListPage;

namespace platform {
class DatePicker;
class ReportView;
} // namespace platform

class RecordPagesTest : public ::testing::Test
{
protected:
    RecordPagesTest();

    // Writes data/2007.dbx with the records, logs in with full access or as a guest and fills the list.
    void openDatabase(const std::vector<baza::RequestRecord>& records, bool fullAccess = true);
    std::string databasePath() const { return w.dataDir() + "2007.dbx"; }
    std::vector<baza::RequestRecord> storedRecords() const;

    template <typename T = QWidget>
    T* control(const char* name) const
    {
        T* found = w.form1->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* edit(const char* name) const;
    QPushButton* button(const char* name) const;
    platform::DatePicker* picker(const char* name) const;
    ListPage& list() const;
    platform::ReportView* view() const;

    // The busy window takes the activation while it shows; the user's next click brings the register back.
    void activate() const;
    void click(const char* name) const;
    void clickSideButton(int number) const;
    void clickTab(int index) const;
    // Types into a box after selecting all it holds.
    void retype(const char* name, const QString& text) const;
    void retypeMemo(const char* name, const QString& text) const;
    // Enters the drop-down list as a user does (Tab), then moves through its entries with the arrow keys.
    void choose(const char* name, const QString& entry) const;
    void setDate(const char* name, const QDate& date) const;
    // Closes the form-error window as its button does; the register window is usable again.
    void closeFormErrors() const;
    void clickRow(int row) const;
    void doubleClickRow(int row) const;
    void doubleClickAt(const QPoint& inViewport) const;
    // The texts of one column of the list, top to bottom.
    QStringList column(int c) const;

    testing_support::RegisterWindows w;
};

// A record with every field set, so that a page shows which field went where.
baza::RequestRecord fullRecord(const std::string& firstName, const std::string& lastName, const std::string& birthDate,
                               const std::string& school, const std::string& number, const std::string& status = "Poradnia");
