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
        RegisterWindow::Page page;
    } pickers[] = {{"DateTimePicker1", RegisterWindow::AddTab},
                   {"DateTimePicker2", RegisterWindow::AddTab},
                   {"DateTimePicker4", RegisterWindow::SearchTab},
                   {"DateTimePicker3", RegisterWindow::ShowTab},
                   {"DateTimePicker5", RegisterWindow::ShowTab}};
    for (const auto& p : pickers) {
        w.registerWindow->setActivePage(p.page);
        platform::DatePicker* box = picker(p.name);
        for (const QString& form : writtenForms) {
            SCOPED_TRACE(std::string(p.name) + " " + form.toStdString());
            box->setDate(QDate(1980, 1, 1));
            typeInto(box, form);
            EXPECT_EQ(box->date(), written) << box->text().toStdString();
            // The separators moved within the box; the typing never left it.
            EXPECT_EQ(w.registerWindow->focusWidget(), box);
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
        EXPECT_EQ(w.registerWindow->focusWidget(), box);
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
        ASSERT_EQ(w.dialogs.texts(), QStringList{QStringLiteral("Wniosek został dodany do bazy!!!")});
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

namespace {

// Day and month as the short date format orders them ("M/d/yyyy" in en_US): "5.6.15" is 5 June or May 6.
QDate inFormatOrder(const platform::DatePicker* box, int first, int second, int year)
{
    const QString format = box->displayFormat();
    return format.indexOf('M') < format.indexOf('d') ? QDate(year, first, second) : QDate(year, second, first);
}

const QString birthDateIncomplete = QStringLiteral("Data urodzenia jest niepełna: wpisz dzień, miesiąc i rok!");
const QString receivedDateIncomplete = QStringLiteral("Data wpływu jest niepełna: wpisz dzień, miesiąc i rok!");

} // namespace

// A date is taken only when it is whole: typed with Tab in and Tab out, a two-digit year becomes the nearest such year
// not after the clock's (here 2026), shown in four digits as the box is left; anything else incomplete leaves the box
// showing what was typed, marked, and the save refused with the form's line, whatever the box held before.
TEST_F(AddPageTest, TwoDigitYearsAreReadWholeAndIncompleteDatesAreRefused)
{
    w.clock.value = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
    useDatabase({});
    const struct
    {
        const char* typed;
        int first, second, year; // year 0: incomplete
    } cases[] = {
        {"5.6.15", 5, 6, 2015}, {"050615", 5, 6, 2015}, {"5/6/98", 5, 6, 1998},
        {"1-2-26", 1, 2, 2026}, {"1.2.27", 1, 2, 1927}, {"05.06.2013", 5, 6, 2013},
        {"5.6.", 0, 0, 0},      {"5.6.2", 0, 0, 0},     {"5.6.201", 0, 0, 0},
        {"5", 0, 0, 0},         {"0506", 0, 0, 0},      {"05062", 0, 0, 0},
        {"5.6.1", 0, 0, 0},
    };
    int number = 1;
    for (const auto& c : cases) {
        for (const char* name : {"DateTimePicker1", "DateTimePicker2"}) {
            const bool birth = QByteArray(name) == "DateTimePicker1";
            SCOPED_TRACE(std::string(name) + " " + c.typed);
            Entry entry;
            entry.firstName =
                QStringLiteral("DZIECKO") + QString(QChar('A' + number % 26)) + QString(QChar('A' + number / 26));
            entry.number = QString::number(number);
            // The box holds another date first, as after the previous child.
            entry.birthDate = QDate(2013, 1, 1);
            entry.receivedDate = QDate(2013, 1, 1);
            fill(entry);
            platform::DatePicker* box = picker(name);
            // In from the box before it, as the clerk comes to it.
            control(birth ? "Memo1" : "ComboBox1")->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), box);
            QTest::keyClicks(box, c.typed);
            QTest::keyClick(box, Qt::Key_Tab);
            ASSERT_NE(QApplication::focusWidget(), box);
            // Tab into the school box (before the date received, after the birth date) offers the list afresh: the
            // school is chosen again.
            const auto chooseSchool = [&] { choose(combo("ComboBox1"), QStringLiteral("SP 1")); };
            chooseSchool();
            w.dialogs.clear();
            if (c.year != 0) {
                const QDate expected = inFormatOrder(box, c.first, c.second, c.year);
                EXPECT_TRUE(box->isWhole());
                EXPECT_EQ(box->date(), expected);
                EXPECT_EQ(box->text(), expected.toString(box->displayFormat()));
                EXPECT_TRUE(box->text().contains(QString::number(c.year))) << box->text().toStdString();
                edit("Edit6")->setFocus(Qt::TabFocusReason);
                QTest::keyClick(edit("Edit6"), Qt::Key_Return);
                if (expected < (birth ? w.state.minBirthDate : w.state.minReceivedDate)) {
                    // Whole, so it is checked as any date is.
                    ASSERT_TRUE(w.formErrors->isVisible());
                    EXPECT_EQ(w.formErrors->lines(), QStringList{birth ? "Data urodzenia dziecka jest nieprawidłowa!"
                                                                       : "Data wpływu jest nieprawidłowa!"});
                    closeFormErrors();
                } else {
                    ASSERT_EQ(w.dialogs.texts(), QStringList{QStringLiteral("Wniosek został dodany do bazy!!!")});
                    EXPECT_EQ((birth ? storedValues().back().birthDate : storedValues().back().receivedDate),
                              expected.toString(Qt::ISODate).toStdString());
                    ++number;
                }
                continue;
            }
            // What was typed stays in sight, marked; no date of the box before is taken.
            EXPECT_FALSE(box->isWhole());
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
            EXPECT_NE(box->palette().color(QPalette::Base),
                      picker(birth ? "DateTimePicker2" : "DateTimePicker1")->palette().color(QPalette::Base));
            const auto storedBefore = storedValues().size();
            // Passing through the box again without typing keeps it incomplete: from the school box, which the clerk
            // has just left, back to the birth date or on to the date received.
            ASSERT_EQ(QApplication::focusWidget(), combo("ComboBox1"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, birth ? Qt::ShiftModifier : Qt::NoModifier);
            ASSERT_EQ(QApplication::focusWidget(), box);
            QTest::keyClick(box, Qt::Key_Tab);
            EXPECT_FALSE(box->isWhole());
            chooseSchool();
            edit("Edit6")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(edit("Edit6"), Qt::Key_Return);
            ASSERT_TRUE(w.formErrors->isVisible());
            EXPECT_EQ(w.formErrors->lines(), QStringList{birth ? birthDateIncomplete : receivedDateIncomplete});
            EXPECT_EQ(storedValues().size(), storedBefore);
            closeFormErrors();
            // The keyboard is back in the box; a whole date typed over it is taken, and the save goes through.
            ASSERT_EQ(QApplication::focusWidget(), box);
            QTest::keyClicks(box, "14.03.2015");
            EXPECT_TRUE(box->isWhole());
            EXPECT_EQ(box->date(), QDate(2015, 3, 14));
            QTest::keyClick(box, Qt::Key_Return);
            ASSERT_EQ(w.dialogs.texts(), QStringList{QStringLiteral("Wniosek został dodany do bazy!!!")});
            EXPECT_EQ((birth ? storedValues().back().birthDate : storedValues().back().receivedDate), "2015-03-14");
            ++number;
        }
    }
}

// Enter in the box saves with the date as leaving the box takes it: a two-digit year whole, an incomplete date refused.
TEST_F(AddPageTest, EnterInADateBoxTakesTheDateAsLeavingItDoes)
{
    w.clock.value = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
    useDatabase({});
    fill(Entry{});
    platform::DatePicker* box = picker("DateTimePicker1");
    typeInto(box, QStringLiteral("5.6.2"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(w.formErrors->isVisible());
    EXPECT_EQ(w.formErrors->lines(), QStringList{birthDateIncomplete});
    closeFormErrors();
    EXPECT_TRUE(storedValues().empty());

    ASSERT_EQ(QApplication::focusWidget(), box);
    QTest::keyClicks(box, "5.6.15");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(w.dialogs.texts(), QStringList{QStringLiteral("Wniosek został dodany do bazy!!!")});
    ASSERT_EQ(storedValues().size(), 1u);
    EXPECT_EQ(storedValues()[0].birthDate, inFormatOrder(box, 5, 6, 2015).toString(Qt::ISODate).toStdString());
}

// The search's birth date too: an incomplete one is no criterion, and the search waits for a whole one.
TEST_F(AddPageTest, AnIncompleteBirthDateRefusesTheSearch)
{
    w.clock.value = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
    useDatabase({makeRecord("JAN", "KOWALSKI", "2015-03-14", "SP 1", "12")});
    w.registerWindow->setActivePage(RegisterWindow::SearchTab);
    activate();
    platform::DatePicker* box = picker("DateTimePicker4");
    typeInto(box, QStringLiteral("5.6."));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(w.formErrors->isVisible());
    EXPECT_EQ(w.formErrors->lines(), QStringList{birthDateIncomplete});
    closeFormErrors();
    EXPECT_FALSE(box->isWhole());
    ASSERT_EQ(QApplication::focusWidget(), box);
    QTest::keyClicks(box, "14.3.15");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(w.formErrors->isVisible());
    EXPECT_EQ(column(1), QStringList{"KOWALSKI"});
}
