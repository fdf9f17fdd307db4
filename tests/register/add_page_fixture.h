// The add page shown in an active register window, its controls found by name, and a way to fill it as a
// user would.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/add_page.h"
#include "register/list_page.h"
#include "register/school_page.h"
#include "storage/database_file.h"
#include "storage/record_store.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"
#include "support/typing.h"
#include "support/windows_fixture.h"

namespace testing_support {

// What a user types into the page; the defaults make a page that passes every check.
struct Entry
{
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

class AddPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w.form1->show();
        w.form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.form1.get()));
        page = &w.form1->addPage();
        save = button("Button4");
        clear = button("Button5");
        w.form1->schools().setNames({QStringLiteral("SP 1"), QStringLiteral("SP 2")});
    }

    QLineEdit* edit(const char* name) const { return page->findChild<QLineEdit*>(name); }
    QPlainTextEdit* memo(const char* name) const { return page->findChild<QPlainTextEdit*>(name); }
    QComboBox* combo(const char* name) const { return page->findChild<QComboBox*>(name); }
    QDateEdit* date(const char* name) const { return page->findChild<QDateEdit*>(name); }
    QPushButton* button(const char* name) const { return page->findChild<QPushButton*>(name); }
    QLabel* lastNumber() const { return w.form1->lastNumberLabel(); }
    ListPage& list() const { return w.form1->listPage(); }

    // Writes data/2007.dbx and logs in to it as the login would: the header read, the label set.
    void useDatabase(const std::vector<baza::RequestRecord>& records, const std::string& last = "0")
    {
        writeDatabase(w.dataDir() + "2007.dbx", "", records, last);
        w.useDatabase("2007.dbx");
        lastNumber()->setText(QString::fromStdString(last));
    }

    void retype(QLineEdit* box, const QString& text)
    {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, text);
    }

    // Memo lines are typed with Return between them.
    void retype(QPlainTextEdit* box, const QString& text)
    {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(box, Qt::Key_Return);
            typeText(box, lines[i]);
        }
    }

    // Enters the box (which takes the current entries) and moves down to the entry, as with the arrow keys.
    void choose(QComboBox* box, const QString& text)
    {
        box->setFocus(Qt::TabFocusReason);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        for (int i = box->currentIndex(); i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), text);
    }

    // The busy window takes the activation while it is shown; the user's next click brings the register back.
    void activate()
    {
        if (QApplication::activeWindow() == w.form1.get())
            return;
        w.form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.form1.get()));
    }

    void fill(const Entry& e)
    {
        activate();
        retype(edit("Edit1"), e.firstName);
        retype(edit("Edit2"), e.lastName);
        retype(memo("Memo1"), e.applicant);
        date("DateTimePicker1")->setDate(e.birthDate);
        if (!e.school.isEmpty())
            choose(combo("ComboBox1"), e.school);
        date("DateTimePicker2")->setDate(e.receivedDate);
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

    // Closes the form-error window; the register window is active again, as after the user's click.
    void closeFormErrors()
    {
        w.form2->hide();
        activate();
    }

    std::int64_t fileSize() const
    {
        return QFileInfo(QString::fromStdString(w.state.databasePath())).size();
    }

    std::vector<baza::RecordValues> storedRecords() const
    {
        RecordingNotices notices;
        std::vector<baza::RecordValues> values;
        baza::readAll({w.state.databasePath(), notices, nullptr},
                      [&](const baza::RequestRecord& record) { values.push_back(baza::recordValues(record)); });
        return values;
    }

    std::vector<std::string> storedNumbers() const
    {
        RecordingNotices notices;
        std::vector<std::string> numbers;
        baza::readAll({w.state.databasePath(), notices, nullptr},
                      [&](const baza::RequestRecord& record) { numbers.push_back(baza::fieldText(record.number)); });
        return numbers;
    }

    std::string headerLastNumber() const
    {
        baza::DatabaseHeader header;
        baza::readHeader(w.state.databasePath(), header);
        return baza::plainText(header.lastNumber);
    }

    RegisterWindows w;
    AddPage* page = nullptr;
    QPushButton* save = nullptr;
    QPushButton* clear = nullptr;
};

} // namespace testing_support
