// The add page shown in an active register window, and a way to fill it as a user would.
#pragma once

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "register/add_page.h"
#include "register/list_page.h"
#include "storage/database_file.h"
#include "storage/record_store.h"
#include "support/db_fixture.h"
#include "support/register_window_test.h"

namespace testing_support {

// What a user types into the page; the defaults make a page that passes every check.
struct Entry
{
    // With the last name, birth date and school below, this is the child of the first record in
    // the save tests' twoStored, so over that database the defaults are refused as the same
    // person; another firstName or school makes another child.
    QString firstName = QStringLiteral("JAN");
    QString lastName = QStringLiteral("KOWALSKI");
    QString applicant = QStringLiteral("MATKA");
    QDate birthDate{2000, 5, 6};
    QString school = QStringLiteral("SP 1");
    QDate receivedDate{2007, 3, 1};
    QString schoolClass = QStringLiteral("IV");
    QString decision;
    QString examReason;
    QString number = QStringLiteral("57");
    QString status = QStringLiteral("Poradnia");
    QString district;
    QString attachments;
    QString remarks;
};

// A test calls useDatabase, then fill, then pressSave, and compares the boxes and labels with what
// storedNumbers and headerLastNumber read back from the file.
class AddPageTest : public RegisterWindowTest
{
protected:
    void SetUp() override
    {
        // Typed keys need an active window; when it does not become active, the failed ASSERT
        // skips the test's body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.registerWindow.get()));
        page = &w.registerWindow->addPage();
        save = button("Button4");
        clear = button("Button5");
        w.registerWindow->schools().setNames({QStringLiteral("SP 1"), QStringLiteral("SP 2")});
    }

    QLabel* lastNumber() const { return w.registerWindow->lastNumberLabel(); }

    // Writes data/2007.dbx and logs in to it as the login would: the header read, the label set.
    void useDatabase(const std::vector<baza::RequestRecord>& records, const std::string& last = "0")
    {
        // The file is written anew, so a test that loops can start each round from the same
        // records.
        writeDatabase(databasePath(), "", records, last);
        w.useDatabase("2007.dbx");
        lastNumber()->setText(QString::fromStdString(last));
    }

    // Retypes the empty fields too, so nothing of an earlier entry stays in a text box.
    void fill(const Entry& e)
    {
        activate();
        retype(edit("Edit1"), e.firstName);
        retype(edit("Edit2"), e.lastName);
        retype(memo("Memo1"), e.applicant);
        picker("DateTimePicker1")->setDate(e.birthDate);
        // An empty school or status leaves its combo box as it stands: after an earlier fill the
        // former choice remains.
        if (!e.school.isEmpty())
            choose(combo("ComboBox1"), e.school);
        picker("DateTimePicker2")->setDate(e.receivedDate);
        retype(edit("Edit3"), e.schoolClass);
        retype(edit("Edit4"), e.decision);
        retype(edit("Edit15"), e.examReason);
        retype(edit("Edit5"), e.number);
        if (!e.status.isEmpty())
            choose(combo("ComboBox2"), e.status);
        retype(memo("Memo2"), e.district);
        retype(memo("Memo3"), e.attachments);
        retype(edit("Edit6"), e.remarks);
    }

    void pressSave() { QTest::mouseClick(save, Qt::LeftButton); }

    // A new QFileInfo each time, because one object may keep the size it read first.
    std::int64_t fileSize() const { return QFileInfo(QString::fromStdString(w.databasePath())).size(); }

    std::vector<std::string> storedNumbers() const
    {
        // Kept as texts, so 012 and 12 stay different numbers.
        std::vector<std::string> numbers;
        for (const baza::RequestRecord& record : storedRecords())
            numbers.push_back(baza::fieldText(record.number));
        return numbers;
    }

    std::string headerLastNumber() const
    {
        baza::DatabaseHeader header;
        baza::readHeader(w.databasePath(), header);
        return baza::plainText(header.lastNumber);
    }

    AddPage* page = nullptr;
    QPushButton* save = nullptr;
    QPushButton* clear = nullptr;
};

} // namespace testing_support
