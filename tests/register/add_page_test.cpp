/*
 * Drives the page for adding an application with simulated keys and mouse clicks, then compares
 * what the page shows and what the database holds. A saving test opens a database with
 * useDatabase, types an Entry with fill and calls pressSave. The outcome is read in two places:
 * lines in w.formErrors when a field is refused, or a text recorded in w.dialogs when the
 * application is stored. Both outlast a single attempt, so loops close the error window and clear
 * the recorded dialogs between rounds. Controls are looked up by object name, and today's date
 * comes from w.clock.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "register/add_page_fixture.h"
#include "support/typing.h"

using namespace testing_support;

namespace {

// Compared as a whole list, so the order counts as well as the wording. No date line belongs here:
// both pickers start on dates that pass.
const QStringList untouchedPageLines = {
    QStringLiteral("Pole \"imię\" nie może być puste!"),
    QStringLiteral("Pole \"nazwisko\" nie może być puste!"),
    QStringLiteral("Pole \"wnioskodawca\" nie może być puste!"),
    QStringLiteral("Pole \"szkoła\" nie może być puste!"),
    QStringLiteral("Pole \"klasa\" nie może być puste!"),
    QStringLiteral("Pole \"numer\" nie może być puste!"),
    QStringLiteral("Pole \"stan\" nie może być puste!"),
};

const QString birthDateLine = QStringLiteral("Data urodzenia dziecka jest nieprawidłowa!");
const QString receivedDateLine = QStringLiteral("Data wpływu jest nieprawidłowa!");
// The same text as the fourth line above, for the case where the school alone is refused.
const QString schoolLine = QStringLiteral("Pole \"szkoła\" nie może być puste!");

} // namespace

TEST_F(AddPageTest, StartStateLimitsAndEntries)
{
    EXPECT_EQ(page->findChild<QGroupBox*>("GroupBox1")->title(), "Dodaj wniosek");
    EXPECT_EQ(lastNumber()->text(), "xxx");
    // This start date is also the earliest birth date that passes, so an untouched picker adds no
    // error line.
    EXPECT_EQ(picker("DateTimePicker1")->date(), QDate(1980, 1, 1));
    // Taken from the test's clock, so the result doesn't depend on the day the test runs.
    EXPECT_EQ(picker("DateTimePicker2")->date(), w.clock.value.date());
    EXPECT_EQ(combo("ComboBox1")->count(), 0);
    EXPECT_EQ(combo("ComboBox2")->currentIndex(), -1);
    // items() belongs to ChoiceBox and not to QComboBox, hence the cast.
    EXPECT_EQ(static_cast<platform::ChoiceBox*>(combo("ComboBox2"))->items(), (QStringList{"Poradnia", "Archiwum"}));
    const struct
    {
        const char* name;
        int maxLength;
    } edits[] = {{"Edit1", 20},   {"Edit2", 20}, {"Edit3", 2},  {"Edit4", 100},
                 {"Edit15", 100}, {"Edit5", 5},  {"Edit6", 100}};
    for (const auto& e : edits) {
        EXPECT_EQ(edit(e.name)->maxLength(), e.maxLength) << e.name;
        EXPECT_TRUE(edit(e.name)->text().isEmpty()) << e.name;
    }
    for (const char* name : {"Memo1", "Memo2", "Memo3"}) {
        // Qt's multi-line edits have no maxLength, so the limit is asked of MemoBox itself.
        auto* box = static_cast<platform::MemoBox*>(memo(name));
        EXPECT_EQ(box->maxStored(), 180) << name;
        EXPECT_TRUE(box->toPlainText().isEmpty()) << name;
    }
    // The ampersands set the shortcuts, Alt+Z here and Alt+Y for the other button, so the two must
    // stay on different letters.
    EXPECT_EQ(save->text(), "&Zapisz");
    EXPECT_EQ(clear->text(), QStringLiteral("W&yczyść"));
}

// Nothing may be cut off or lie over anything else in the fixed-size window.
TEST_F(AddPageTest, ControlsFitTheGroupBoxWithoutOverlapping)
{
    auto* group = page->findChild<QGroupBox*>("GroupBox1");
    QList<QWidget*> shown;
    // findChildren also goes down into the inner parts of memos and combo boxes. Only direct
    // children of the group box are placed by the page's layout, so the parent check leaves the
    // rest out. The strip is checked separately below.
    for (QWidget* child : group->findChildren<QWidget*>()) {
        if (child->isVisible() && child->parentWidget() == group && child->objectName() != "BlueStrip")
            shown.append(child);
    }
    // Fifteen fields and the last-number label, their fourteen labels, two buttons.
    ASSERT_EQ(shown.size(), 31);
    for (QWidget* child : shown) {
        // A control without an object name is reported by its text, so that a failure still tells
        // which one it was.
        const QString name = child->objectName().isEmpty() ? child->property("text").toString() : child->objectName();
        EXPECT_TRUE(group->rect().contains(child->geometry())) << name.toStdString();
        // A control smaller than its minimum size hint would cut off its own text.
        EXPECT_GE(child->width(), child->minimumSizeHint().width()) << name.toStdString();
        EXPECT_GE(child->height(), child->minimumSizeHint().height()) << name.toStdString();
        for (QWidget* other : shown) {
            if (other != child) {
                EXPECT_FALSE(child->geometry().intersects(other->geometry()))
                    << name.toStdString() << " / " << other->objectName().toStdString();
            }
        }
    }
    // The last-number label stands right of the number box, "Wyczyść" left of "Zapisz".
    EXPECT_GE(lastNumber()->x(), edit("Edit5")->geometry().right());
    EXPECT_EQ(lastNumber()->geometry().center().y(), edit("Edit5")->geometry().center().y());
    EXPECT_LT(clear->x(), save->x());
    auto* strip = group->findChild<QWidget*>("BlueStrip");
    // Stops the test here, as the lines below use the pointer.
    ASSERT_NE(strip, nullptr);
    EXPECT_GT(strip->y(), save->y());
    // grab() renders the strip as it is painted, and one pixel from its middle stands for the
    // whole colour.
    EXPECT_EQ(strip->grab().toImage().pixelColor(strip->width() / 2, strip->height() / 2), QColor(106, 95, 254));
}

TEST_F(AddPageTest, TabWalksTheFieldsInTheirOrder)
{
    const QStringList order = {"Edit1", "Edit2", "Memo1",   "DateTimePicker1", "ComboBox1", "DateTimePicker2",
                               "Edit3", "Edit4", "Edit15",  "Edit5",           "ComboBox2", "Memo2",
                               "Memo3", "Edit6", "Button4", "Button5"};
    // Only the first box is clicked. The other fifteen must be reached by Tab alone.
    QTest::mouseClick(edit("Edit1"), Qt::LeftButton);
    QStringList walked{QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < order.size(); ++i) {
        // The key goes to whatever has the focus now, not to the box expected, so one wrong step
        // shows up in the walked list. The memos are on the way too: Tab has to leave them instead
        // of being typed into them.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(walked, order);
}

TEST_F(AddPageTest, EnterSavesFromEveryBoxButAMemo)
{
    for (const char* name : {"Edit1", "Edit6", "DateTimePicker1", "ComboBox2", "Button4"}) {
        SCOPED_TRACE(name);
        auto* box = page->findChild<QWidget*>(name);
        // Focus is set without a click, because a click would open the combo box's list or press
        // the button before Enter is tried.
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(w.formErrors->lines(), untouchedPageLines);
        // The register window is disabled while the errors are shown, so the next box could not
        // take its key.
        closeFormErrors();
    }
    for (const char* name : {"Memo1", "Memo2", "Memo3"}) {
        SCOPED_TRACE(name);
        // Mouse events in a memo belong to its viewport, while keys go to the memo itself.
        QTest::mouseClick(memo(name)->viewport(), Qt::LeftButton);
        QTest::keyClick(memo(name), Qt::Key_Return);
        // Each memo started empty, so exactly one line break means that Enter was typed as text.
        EXPECT_EQ(memo(name)->toPlainText(), "\n");
        EXPECT_FALSE(w.formErrors->isVisible());
    }
    // Enter on the focused "Wyczyść" presses that button, not "Zapisz".
    clear->setFocus(Qt::TabFocusReason);
    QTest::keyClick(clear, Qt::Key_Return);
    // Memo1 still held the line break from the loop above, so an empty text proves that the button
    // was really pressed.
    EXPECT_EQ(memo("Memo1")->toPlainText(), "");
    EXPECT_FALSE(w.formErrors->isVisible());
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(AddPageTest, UntouchedPageListsSevenEmptyFieldsAndTouchesNothing)
{
    useDatabase({makeRecord("ADAM", "NOWAK", "2001-01-01", "SP 2", "3")});
    // With the rows cleared although the database holds one record, a refill would be seen as a
    // count of 1.
    list().clearRows();
    // An unchanged size after the refused save shows that no record was appended.
    const auto sizeBefore = fileSize();
    pressSave();
    EXPECT_TRUE(w.formErrors->isVisible());
    EXPECT_FALSE(w.registerWindow->isEnabled());
    EXPECT_EQ(w.formErrors->lines(), untouchedPageLines);
    EXPECT_TRUE(w.dialogs.boxes.empty());
    EXPECT_EQ(fileSize(), sizeBefore);
    // The list was not filled again.
    EXPECT_EQ(list().countLabel()->text(), "0");
    EXPECT_EQ(list().rowCount(), 0);
}

TEST_F(AddPageTest, DateBoundsPassOnTheBoundAndFailADayBefore)
{
    const struct
    {
        QDate birth;
        QDate received;
        // Empty when the page must be saved.
        QStringList lines;
    } cases[] = {
        {QDate(1979, 12, 31), QDate(2007, 3, 1), {birthDateLine}},
        {QDate(1980, 1, 1), QDate(2007, 3, 1), {}},
        {QDate(2000, 5, 6), QDate(2006, 12, 31), {receivedDateLine}},
        {QDate(2000, 5, 7), QDate(2007, 1, 1), {}},
        {QDate(1979, 12, 31), QDate(2006, 12, 31), {birthDateLine, receivedDateLine}},
        // No upper bound: a birth date after the date received passes too.
        {QDate(2030, 1, 1), QDate(2029, 1, 1), {}},
    };
    useDatabase({});
    // Counts the saves and also gives each save a free number. The cases run with 100, 100, 101,
    // 101, 102, 102: a refused page stores nothing, so the next case can use its number again.
    int saved = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE((c.birth.toString(Qt::ISODate) + " " + c.received.toString(Qt::ISODate)).toStdString());
        Entry entry;
        entry.birthDate = c.birth;
        entry.receivedDate = c.received;
        entry.number = QString::number(100 + saved);
        fill(entry);
        // Leaves only this round's message to compare.
        w.dialogs.clear();
        pressSave();
        // A page that passes must give an empty list, so no line of the refused case before it may
        // linger.
        EXPECT_EQ(w.formErrors->lines(), c.lines);
        if (c.lines.isEmpty()) {
            ++saved;
            EXPECT_EQ(w.dialogs.texts(), QStringList{QStringLiteral("Wniosek został dodany do bazy!!!")});
        } else {
            EXPECT_TRUE(w.dialogs.boxes.empty());
        }
        // Read after every case, so a record stored by a refused save is noticed at once.
        EXPECT_EQ(storedNumbers().size(), static_cast<std::size_t>(saved));
        closeFormErrors();
    }
}

// Back past the school box to put a date right: the school stays chosen, from the list as it is now.
TEST_F(AddPageTest, SchoolBoxOffersTheCurrentListAndKeepsItsChoiceOnReentry)
{
    useDatabase({});
    fill(Entry{});
    QComboBox* school = combo("ComboBox1");
    ASSERT_EQ(school->currentText(), "SP 1");

    // Another PC added a school meanwhile: it is offered on the way back, and "SP 1" stays chosen.
    w.registerWindow->schools().setNames({"SP 1", "SP 2", "ZSO"});
    // Edit3 comes two steps after the school box in the tab order, so two Shift+Tabs enter the box
    // backwards.
    QTest::mouseClick(edit("Edit3"), Qt::LeftButton);
    QTest::keyClick(edit("Edit3"), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(picker("DateTimePicker2"), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), school);
    EXPECT_EQ(school->currentText(), "SP 1");
    EXPECT_EQ(static_cast<platform::ChoiceBox*>(school)->items(), (QStringList{"SP 1", "SP 2", "ZSO"}));
    QTest::keyClick(school, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), picker("DateTimePicker1"));
    typeDate("DateTimePicker1", QDate(2001, 2, 3));
    // Enters the school box a second time, now forwards. The choice has to survive this entry as
    // well.
    QTest::keyClick(picker("DateTimePicker1"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), school);
    QTest::keyClick(school, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), picker("DateTimePicker2"));
    EXPECT_EQ(school->currentText(), "SP 1");
    pressSave();
    EXPECT_FALSE(w.formErrors->isVisible());
    EXPECT_EQ(w.dialogs.texts(), QStringList{QStringLiteral("Wniosek został dodany do bazy!!!")});
    // Guards the indexing below.
    ASSERT_EQ(storedValues().size(), 1u);
    EXPECT_EQ(storedValues()[0].school, "SP 1");
    EXPECT_EQ(storedValues()[0].birthDate, "2001-02-03");

    // A school removed on another PC is chosen no more when the box is entered again.
    Entry next;
    // "ZSO" is still offered while the page is filled; it is taken off the list only afterwards.
    next.school = "ZSO";
    // The first save used the default number, and a taken number would be refused.
    next.number = "58";
    fill(next);
    w.registerWindow->schools().setNames({"SP 1", "SP 2"});
    QTest::mouseClick(edit("Edit3"), Qt::LeftButton);
    QTest::keyClick(edit("Edit3"), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(picker("DateTimePicker2"), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), school);
    // The choice is dropped altogether and does not slide to a neighbouring school.
    EXPECT_EQ(school->currentIndex(), -1);
    EXPECT_EQ(school->currentText(), "");
    EXPECT_EQ(static_cast<platform::ChoiceBox*>(school)->items(), (QStringList{"SP 1", "SP 2"}));
    pressSave();
    // Only the school is missing; the other fields keep their values through the re-entry.
    EXPECT_EQ(w.formErrors->lines(), QStringList{schoolLine});
    EXPECT_EQ(storedValues().size(), 1u);
}

// Typed letters find a school by any part of its name, whatever the letter case and the Polish letters; a space is
// part of what is sought and never opens the list.
TEST_F(AddPageTest, TypingInTheSchoolBoxFindsASchoolByAnyPartOfItsName)
{
    // "SP nr 3" and "SP nr 30" both contain "nr 3", which gives Up and Down somewhere to go. The
    // other names cover a space, Polish letters and a match at the very start.
    w.registerWindow->schools().setNames(
        {"Gimnazjum nr 2", QStringLiteral("ŁÓDŹ SP 5"), "SP nr 3", "SP nr 30", QStringLiteral("SP w Żninie")});
    QComboBox* school = combo("ComboBox1");
    auto* hint = w.registerWindow->findChild<QLabel*>(QStringLiteral("ComboBox1Hint"));
    ASSERT_NE(hint, nullptr);
    const struct
    {
        const char* what;
        QString typed;
        // Keys pressed after the text, while the search is still on.
        std::vector<Qt::Key> then;
        QString chosen;
        QString hint; // empty: no hint shown
    } cases[] = {
        {"a part with a space", "nr 3", {}, "SP nr 3", QStringLiteral("Szukane: „nr 3”")},
        {"without Polish letters, another case",
         "lodz",
         {},
         QStringLiteral("ŁÓDŹ SP 5"),
         QStringLiteral("Szukane: „lodz”")},
        {"Polish letters in another case",
         QStringLiteral("żNIN"),
         {},
         QStringLiteral("SP w Żninie"),
         QStringLiteral("Szukane: „żNIN”")},
        {"Down goes to the next school found", "nr 3", {Qt::Key_Down}, "SP nr 30", QStringLiteral("Szukane: „nr 3”")},
        {"Up goes back", "nr 3", {Qt::Key_Down, Qt::Key_Up}, "SP nr 3", QStringLiteral("Szukane: „nr 3”")},
        {"a letter that finds nothing is not taken",
         "nr 39",
         {},
         "SP nr 3",
         QStringLiteral("Żadna szkoła nie zawiera „nr 39”")},
        {"Backspace takes a letter back", "nr 30", {Qt::Key_Backspace}, "SP nr 3", QStringLiteral("Szukane: „nr 3”")},
        {"Escape returns to the choice before", "gim", {Qt::Key_Escape}, "", ""},
        {"Enter ends the search on the school found", "gim", {Qt::Key_Return}, "Gimnazjum nr 2", ""},
    };
    // Two cases show how the search moves. For "nr 39" the "9" matches nothing, so "SP nr 3" stays
    // chosen while the hint reports the whole attempt. For "nr 30" and Backspace the sought text
    // is "nr 3" again, and the choice returns to the first match, "SP nr 3", although "SP nr 30"
    // matches too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the choice left by the case before, so "the choice before" that Escape returns
        // to is no school at all.
        click("Button5");
        picker("DateTimePicker1")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picker("DateTimePicker1"), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), school);
        typeText(school, c.typed);
        for (const Qt::Key key : c.then)
            QTest::keyClick(school, key);
        EXPECT_EQ(school->currentText(), c.chosen);
        // view() is the drop-down list, so its visibility tells whether the list is open.
        EXPECT_FALSE(school->view()->isVisible());
        // The hint lives only as long as the search, which both Escape and Enter end.
        EXPECT_EQ(hint->isVisible(), !c.hint.isEmpty());
        if (!c.hint.isEmpty()) {
            EXPECT_EQ(hint->text(), c.hint);
        }
        // Neither Enter nor anything else typed in the box saved the page.
        EXPECT_FALSE(w.formErrors->isVisible());
        // Leaving the box keeps what was found.
        QTest::keyClick(school, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), picker("DateTimePicker2"));
        EXPECT_EQ(school->currentText(), c.chosen);
        EXPECT_FALSE(hint->isVisible());
    }
    // Enter with nothing sought is the page's Enter: it saves.
    picker("DateTimePicker1")->setFocus(Qt::TabFocusReason);
    // The page isn't cleared this time: the last case left "Gimnazjum nr 2" chosen. That is why
    // the errors listed below must not include the school.
    QTest::keyClick(picker("DateTimePicker1"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), school);
    QTest::keyClick(school, Qt::Key_Return);
    EXPECT_TRUE(w.formErrors->isVisible());
    EXPECT_FALSE(w.formErrors->lines().contains(schoolLine));
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(AddPageTest, ClearEmptiesTheFieldsResetsTheDatesAndKeepsTheLastNumber)
{
    // The second argument is the last number, which the label must still show after clearing.
    useDatabase({}, "41");
    Entry entry;
    // Gives the remaining fields some text, so that emptying them can be seen.
    entry.decision = "D";
    entry.examReason = "R";
    entry.district = "REJON";
    entry.attachments = "OPINIA";
    entry.remarks = "U";
    fill(entry);
    // The clock moves on after the page was filled. The received date must then become the clock's
    // new date, not the one from when the page was made.
    w.clock.value = QDateTime(QDate(2008, 6, 1), QTime(8, 0));
    QTest::mouseClick(clear, Qt::LeftButton);
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit15", "Edit5", "Edit6"})
        EXPECT_EQ(edit(name)->text(), "") << name;
    for (const char* name : {"Memo1", "Memo2", "Memo3"})
        EXPECT_EQ(memo(name)->toPlainText(), "") << name;
    EXPECT_EQ(combo("ComboBox1")->currentIndex(), -1);
    EXPECT_EQ(combo("ComboBox2")->currentIndex(), -1);
    // Clearing drops the choice but leaves the offered items in both boxes.
    EXPECT_EQ(combo("ComboBox1")->count(), 2);
    EXPECT_EQ(combo("ComboBox2")->count(), 2);
    EXPECT_EQ(picker("DateTimePicker1")->date(), QDate(1980, 1, 1));
    EXPECT_EQ(picker("DateTimePicker2")->date(), QDate(2008, 6, 1));
    EXPECT_EQ(lastNumber()->text(), "41");
    // The page is emptied without a question or a message.
    EXPECT_TRUE(w.dialogs.boxes.empty());
}
