// "Decyzja" and "Powód badania" stay free text, but as the clerk types they offer the values already used in the
// database, most frequent first; Tab, Shift+Tab and Enter keep the meaning that the pages give them.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QTest>

#include "platform/text_codec.h"
#include "register/add_page_fixture.h"
#include "register/show_page.h"

using namespace testing_support;

namespace {

baza::RequestRecord decided(const std::string& firstName, const std::string& decision, const std::string& reason,
                            const std::string& number)
{
    baza::RecordValues values = baza::recordValues(makeRecord(firstName, "NOWAK", "2001-02-03", "SP 1", number));
    values.decision = platform::toStored(QString::fromStdString(decision));
    values.examReason = platform::toStored(QString::fromStdString(reason));
    return baza::buildRecord(values, number);
}

class UsedValuesTest : public AddPageTest
{
protected:
    void SetUp() override
    {
        AddPageTest::SetUp();
        // "opinia" twice (once with a space after it), the other decisions once; "dysleksja" written so twice (once
        // with a space after it) and once as "Dysleksja".
        useDatabase({decided("ADAM", "opinia", "dysleksja", "1"), decided("BOGDAN", "Orzeczenie", "Dysleksja", "2"),
                     decided("CELINA", "opinia ", "Mutyzm", "3"), decided("DOROTA", "odroczenie", "dysleksja ", "4")},
                    "4");
    }

    // Keys go where the keyboard sends them: to the window, which hands them to an open list of values first.
    void key(Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(w.registerWindow->windowHandle(), pressed, modifiers);
    }
    void type(const QString& text) const
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w.registerWindow->windowHandle(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }

    // The values that the open list offers, top to bottom; nothing while it is closed.
    static QStringList offered(QLineEdit* box)
    {
        QStringList values;
        QCompleter* completer = box->completer();
        if (!completer || !completer->popup()->isVisible())
            return values;
        QAbstractItemModel* shown = completer->popup()->model();
        for (int row = 0; row < shown->rowCount(); ++row)
            values.append(shown->index(row, 0).data().toString());
        return values;
    }
};

} // namespace

TEST_F(UsedValuesTest, TheAddPageOffersTheUsedValuesAndTabAndEnterMoveOnAndSave)
{
    Entry entry;
    fill(entry);
    retype(edit("Edit3"), entry.schoolClass);
    // From "Klasa" the clerk tabs into "Decyzja" and types one letter.
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), edit("Edit4"));
    type("O");
    // Whatever the letter case, most frequent first, equal counts in the Polish order.
    EXPECT_EQ(offered(edit("Edit4")), (QStringList{"opinia", "odroczenie", "Orzeczenie"}));
    type("r");
    EXPECT_EQ(offered(edit("Edit4")), (QStringList{"Orzeczenie"}));
    key(Qt::Key_Backspace);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // Tab takes the value picked with the arrows and goes on to the next box, as it does without the list.
    key(Qt::Key_Tab);
    EXPECT_EQ(edit("Edit4")->text(), "odroczenie");
    EXPECT_EQ(QApplication::focusWidget(), edit("Edit15"));
    EXPECT_EQ(offered(edit("Edit4")), QStringList());

    // A value nobody used yet is typed as it is; Enter with nothing picked saves the page, as it always did.
    type(QStringLiteral("dysgrafia"));
    EXPECT_EQ(offered(edit("Edit15")), QStringList());
    retype(edit("Edit15"), QString());
    type(QStringLiteral("DYS"));
    EXPECT_EQ(offered(edit("Edit15")), (QStringList{"dysleksja"}));
    key(Qt::Key_Return);
    EXPECT_EQ(w.dialogs.texts(), QStringList{QStringLiteral("Wniosek został dodany do bazy!!!")});
    const std::vector<baza::RecordValues> stored = storedValues();
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored.back().decision, "odroczenie");
    EXPECT_EQ(stored.back().examReason, "DYS");

    // The next application is offered what this one added.
    edit("Edit15")->setFocus(Qt::MouseFocusReason);
    type(QStringLiteral("s"));
    EXPECT_EQ(offered(edit("Edit15")), (QStringList{"dysleksja", "DYS"}));
    key(Qt::Key_Escape);
    EXPECT_EQ(offered(edit("Edit15")), QStringList());
    EXPECT_EQ(edit("Edit15")->text(), "s");
}

TEST_F(UsedValuesTest, TheChangePageOffersThemTooAndEnterTakesAPickedValueBeforeItSaves)
{
    clickSideButton(3);
    clickRow(0);
    QTest::keyClick(view(), Qt::Key_Return);
    ASSERT_EQ(edit("Edit12")->text(), "ADAM");

    QLineEdit* decision = edit("ed18");
    retype(decision, QString());
    type("or");
    EXPECT_EQ(offered(decision), (QStringList{"Orzeczenie"}));
    key(Qt::Key_Down);
    // Shift+Tab takes it and goes back to the box before, as it does without the list.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(decision->text(), "Orzeczenie");
    EXPECT_NE(QApplication::focusWidget(), decision);
    EXPECT_EQ(offered(decision), QStringList());

    QLineEdit* reason = edit("Edit17");
    retype(reason, QString());
    type(QStringLiteral("MUT"));
    EXPECT_EQ(offered(reason), (QStringList{"Mutyzm"}));
    key(Qt::Key_Down);
    // Enter on a picked value takes it and asks nothing yet; the next Enter saves the change.
    key(Qt::Key_Return);
    EXPECT_EQ(reason->text(), "Mutyzm");
    EXPECT_EQ(offered(reason), QStringList());
    EXPECT_TRUE(w.dialogs.boxes.empty());
    w.dialogs.answer(true);
    key(Qt::Key_Return);
    EXPECT_EQ(w.dialogs.texts(), QStringList{QStringLiteral("Czy na pewno chcesz zapisać zmiany we wniosku?")});
    const std::vector<baza::RecordValues> stored = storedValues();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].decision, "Orzeczenie");
    EXPECT_EQ(stored[0].examReason, "Mutyzm");
}
