#include "register/record_pages_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <cstring>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "storage/database_file.h"
#include "support/db_fixture.h"
#include "support/temp_dir.h"
#include "support/typing.h"

using namespace testing_support;

RecordPagesTest::RecordPagesTest()
{
    w.form1->show();
    activate();
}

void RecordPagesTest::activate() const
{
    if (QApplication::activeWindow() == w.form1.get())
        return;
    w.form1->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.form1.get()));
}

void RecordPagesTest::openDatabase(const std::vector<baza::RequestRecord>& records, bool fullAccess)
{
    writeDatabase(databasePath(), "", records);
    w.useDatabase("2007.dbx");
    w.state.fullAccess = fullAccess;
    if (!fullAccess)
        w.form1->enterGuestMode();
    list().refillList();
}

std::vector<baza::RequestRecord> RecordPagesTest::storedRecords() const
{
    const std::string bytes = readBytes(databasePath());
    std::vector<baza::RequestRecord> records((bytes.size() - baza::headerSize) / baza::recordSize);
    for (std::size_t i = 0; i < records.size(); ++i)
        std::memcpy(&records[i], bytes.data() + baza::recordOffset(i), baza::recordSize);
    return records;
}

QLineEdit* RecordPagesTest::edit(const char* name) const
{
    return control<QLineEdit>(name);
}

QPushButton* RecordPagesTest::button(const char* name) const
{
    return control<QPushButton>(name);
}

platform::DatePicker* RecordPagesTest::picker(const char* name) const
{
    return control<platform::DatePicker>(name);
}

ListPage& RecordPagesTest::list() const
{
    return w.form1->listPage();
}

platform::ReportView* RecordPagesTest::view() const
{
    return list().view();
}

void RecordPagesTest::click(const char* name) const
{
    activate();
    QTest::mouseClick(button(name), Qt::LeftButton);
}

void RecordPagesTest::clickSideButton(int number) const
{
    QTest::mouseClick(w.form1->findChild<QToolButton*>(QStringLiteral("SpeedButton%1").arg(number)), Qt::LeftButton);
}

void RecordPagesTest::clickTab(int index) const
{
    QTabBar* bar = control<QTabWidget>("PageControl1")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

void RecordPagesTest::retype(const char* name, const QString& text) const
{
    activate();
    QLineEdit* box = edit(name);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}

void RecordPagesTest::retypeMemo(const char* name, const QString& text) const
{
    activate();
    auto* box = control<platform::MemoBox>(name);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(box, Qt::Key_Return);
        typeText(box, lines[i]);
    }
}

void RecordPagesTest::closeFormErrors() const
{
    QTest::mouseClick(w.form2->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    activate();
}

void RecordPagesTest::choose(const char* name, const QString& entry) const
{
    activate();
    auto* box = control<QComboBox>(name);
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != entry; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), entry);
}

void RecordPagesTest::setDate(const char* name, const QDate& date) const
{
    // What choosing a day in the drop-down calendar does.
    picker(name)->setDate(date);
}

void RecordPagesTest::clickRow(int row) const
{
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(list().model()->index(row, 1)).center());
}

void RecordPagesTest::doubleClickRow(int row) const
{
    doubleClickAt(view()->visualRect(list().model()->index(row, 1)).center());
}

void RecordPagesTest::doubleClickAt(const QPoint& inViewport) const
{
    activate();
    // Through the window system, as a real double click comes: press, release, press, double click, release.
    QWidget* window = w.form1.get();
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, view()->viewport()->mapTo(window, inViewport));
}

QStringList RecordPagesTest::column(int c) const
{
    QStringList texts;
    for (int r = 0; r < list().rowCount(); ++r)
        texts.append(list().model()->row(r)[static_cast<std::size_t>(c)]);
    return texts;
}

baza::RequestRecord fullRecord(const std::string& firstName, const std::string& lastName, const std::string& birthDate,
                               const std::string& school, const std::string& number, const std::string& status)
{
    // The arguments and texts here are UTF-8; the store holds Windows-1250.
    const auto stored = [](const std::string& text) { return platform::toStored(QString::fromStdString(text)); };
    baza::RecordValues values;
    values.firstName = stored(firstName);
    values.lastName = stored(lastName);
    values.applicant = stored("Matka " + lastName + "\r\ntel. 123");
    values.birthDate = birthDate;
    values.school = stored(school);
    values.schoolClass = "II";
    values.receivedDate = "2007-02-1" + number.substr(number.size() - 1);
    values.examReason = stored("Powód " + number);
    values.decision = stored("Decyzja " + number);
    values.status = stored(status);
    values.district = stored("Rejon " + number);
    values.attachments = stored("Załącznik " + number);
    values.remarks = stored("Uwagi " + number);
    return baza::buildRecord(values, number);
}
