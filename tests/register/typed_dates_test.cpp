// Dates typed as people write them, into every date picker, with a two-digit-year locale too.
#include <QApplication>
#include <QCalendarWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "add_page_fixture.h"
#include "platform/controls.h"

using namespace testing_support;

namespace {

const QString writtenForms[] = {"14.03.2015", "14032015", "14/03/2015", "2015-03-14"};
const QDate written(2015, 3, 14);

// Into the picker with Tab, as a clerk comes to it.
void typeInto(platform::DatePicker* picker, const QString& text)
{
    picker->clearFocus();
    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(picker, text);
}

} // namespace

TEST_F(AddPageTest, EveryWrittenFormOfADateGivesThatDateInEveryPicker)
{
    const struct
    {
        const char* name;
        TForm1::Page page;
    } pickers[] = {{"DateTimePicker1", TForm1::AddTab},
                   {"DateTimePicker2", TForm1::AddTab},
                   {"DateTimePicker4", TForm1::SearchTab},
                   {"DateTimePicker3", TForm1::ShowTab},
                   {"DateTimePicker5", TForm1::ShowTab}};
    for (const auto& p : pickers) {
        w.form1->setActivePage(p.page);
        platform::DatePicker* box = picker(p.name);
        for (const QString& form : writtenForms) {
            SCOPED_TRACE(std::string(p.name) + " " + form.toStdString());
            box->setDate(QDate(1980, 1, 1));
            typeInto(box, form);
            EXPECT_EQ(box->date(), written) << box->text().toStdString();
            // The separators moved within the box; the typing never left it.
            EXPECT_EQ(w.form1->focusWidget(), box);
            // Whatever the system's short format, the year shows whole.
            EXPECT_TRUE(box->text().contains(QStringLiteral("2015"))) << box->text().toStdString();
        }
    }
}

// Each separator moves to the next part of the date, whichever the separator, and never out of the box.
TEST_F(AddPageTest, SeparatorsMoveToTheNextPartOfTheDate)
{
    platform::DatePicker* box = picker("DateTimePicker1");
    for (const QString& typed : {QStringLiteral("5.7."), QStringLiteral("5/7/"), QStringLiteral("5-7-")}) {
        SCOPED_TRACE(typed.toStdString());
        box->setDate(QDate(1980, 1, 1));
        typeInto(box, typed);
        EXPECT_EQ(box->currentSection(), QDateTimeEdit::YearSection);
        EXPECT_EQ(w.form1->focusWidget(), box);
        QTest::keyClicks(box, "2012");
        EXPECT_EQ(box->date(), box->displayFormat().indexOf('M') < box->displayFormat().indexOf('d')
                                   ? QDate(2012, 5, 7)
                                   : QDate(2012, 7, 5));
    }
}

TEST_F(AddPageTest, TypedDatesAreStoredAsTyped)
{
    useDatabase({});
    int number = 1;
    for (const QString& form : writtenForms) {
        SCOPED_TRACE(form.toStdString());
        Entry entry;
        entry.firstName = QStringLiteral("DZIECKO") + QString(QChar('A' + number));
        entry.number = QString::number(number++);
        fill(entry);
        typeInto(picker("DateTimePicker1"), form);
        typeInto(picker("DateTimePicker2"), form);
        w.dialogs.clear();
        pressSave();
        ASSERT_EQ(w.dialogs.texts(), QStringList{QStringLiteral("Wniosek został dodany do bazy !!!")});
        EXPECT_EQ(storedValues().back().birthDate, "2015-03-14");
        EXPECT_EQ(storedValues().back().receivedDate, "2015-03-14");
    }
}

TEST_F(AddPageTest, AYearTypedInTwoDigitsIsNotTakenForTheNineteenHundreds)
{
    platform::DatePicker* box = picker("DateTimePicker2");
    EXPECT_TRUE(box->displayFormat().contains(QStringLiteral("yyyy"))) << box->displayFormat().toStdString();
    typeInto(box, QStringLiteral("14.02.2007"));
    EXPECT_EQ(box->date(), QDate(2007, 2, 14));
    EXPECT_EQ(box->text(), QDate(2007, 2, 14).toString(box->displayFormat()));
    EXPECT_TRUE(box->text().contains(QStringLiteral("2007"))) << box->text().toStdString();
}

TEST_F(AddPageTest, BirthDateCalendarOpensTenYearsBackOnTheEmptyDateAndOnTheDateOtherwise)
{
    platform::DatePicker* box = picker("DateTimePicker1");
    const QDate today = QDate::currentDate();
    const struct
    {
        QDate inBox;
        int year;
        int month;
    } cases[] = {{QDate(1980, 1, 1), today.year() - 10, today.month()}, {QDate(2003, 7, 9), 2003, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inBox.toString(Qt::ISODate).toStdString());
        activate();
        box->setDate(c.inBox);
        // The arrow at the right end of the box opens the calendar.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
        QCalendarWidget* calendar = box->calendarWidget();
        ASSERT_TRUE(QTest::qWaitFor([&] { return calendar->isVisible(); }));
        EXPECT_EQ(calendar->yearShown(), c.year);
        EXPECT_EQ(calendar->monthShown(), c.month);
        calendar->window()->hide();
        EXPECT_EQ(box->date(), c.inBox);
    }
}
