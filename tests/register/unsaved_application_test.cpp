// "Zakończ" and the window's close never throw away a typed application without a question.
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

#include "register/record_pages_fixture.h"
#include "register/show_page.h"
#include "register/register_window.h"
#include "support/typing.h"

using namespace testing_support;

namespace {

const QString unsavedQuestion = QStringLiteral("Wniosek nie został zapisany. Zakończyć mimo to?");

// One fixture serves all the passes of the test below, and each pass ends with the window closed,
// so start() has to bring the window, both record pages and the database back to a known state
// every time.
class UnsavedApplicationTest : public RecordPagesTest
{
protected:
    // The window shown again over a fresh database, both record pages empty.
    void start()
    {
        // The pass before left the window hidden, and the key presses and clicks that follow need
        // it shown and active.
        w.registerWindow->show();
        activate();
        clickSideButton(1);
        click("Button5");
        // Text left on the show page by the pass before would count as unsaved and bring up a
        // question that the case does not expect.
        w.registerWindow->showPage().clearShowPage(w.clock.value.date());
        w.useSchools({QStringLiteral("SP 1")});
        // The only record, so row 0 of the list is the application that the cases open.
        openDatabase({fullRecord("ADAM", "NOWAK", "2002-01-01", "SP 1", "9")});
    }

    enum class Ending { Finish, WindowClose };

    // Ends the program the way the clerk does: "Zakończ", or the close button of the window's frame.
    void end(Ending ending) const
    {
        // The frame's button is imitated on the QWindow, so the close event comes in from the
        // window system's side instead of from a call on the widget.
        if (ending == Ending::Finish)
            click("Button3");
        else
            w.registerWindow->windowHandle()->close();
    }

    void typeApplication() const
    {
        // The school chosen below must be on the list that start() sets. One case clears this
        // application and another saves it, so the values have to be ones that the page accepts.
        clickSideButton(1);
        retype("Edit1", QStringLiteral("zofia"));
        retype("Edit2", QStringLiteral("o'connor"));
        retypeMemo("Memo1", QStringLiteral("matka"));
        choose("ComboBox1", QStringLiteral("SP 1"));
        retype("Edit3", QStringLiteral("2"));
        retype("Edit5", QStringLiteral("10"));
        choose("ComboBox2", QStringLiteral("Poradnia"));
    }
};

} // namespace

TEST_F(UnsavedApplicationTest, WhatTheClerkTypedAndDidNotSaveIsAskedAbout)
{
    // The work of a case runs after start(). The page in keptOn is compared only when asked is
    // true.
    const struct
    {
        const char* what;
        std::function<void()> work;
        bool asked;
        RegisterWindow::Page keptOn;
    } cases[] = {
        {"nothing typed", [] {}, false, RegisterWindow::AddTab},
        {"a first name typed", [this] { retype("Edit1", QStringLiteral("ewa")); }, true, RegisterWindow::AddTab},
        {"a remark typed on the add page", [this] { retype("Edit6", QStringLiteral("pilne")); }, true,
         RegisterWindow::AddTab},
        {"typed and deleted again",
         [this] {
             // The box is empty again after the Backspace, so what counts is the text left in it,
             // not that keys were pressed.
             retype("Edit1", QStringLiteral("e"));
             QTest::keyClick(edit("Edit1"), Qt::Key_Backspace);
         },
         false, RegisterWindow::AddTab},
        {"typed, then cleared by Wyczyść",
         [this] {
             typeApplication();
             click("Button5");
         },
         false, RegisterWindow::AddTab},
        {"typed and saved",
         [this] {
             typeApplication();
             QTest::keyClick(edit("Edit5"), Qt::Key_Return);
             // Shows that the save went through, since a refused one would leave the application
             // unsaved. A failed ASSERT leaves only this lambda, and the loop still goes on to the
             // ending.
             ASSERT_EQ(w.dialogs.texts().back(), QStringLiteral("Wniosek został dodany do bazy!!!"));
         },
         false, RegisterWindow::AddTab},
        {"an application opened and not changed",
         [this] {
             clickSideButton(3);
             doubleClickRow(0);
         },
         false, RegisterWindow::ShowTab},
        {"an opened application changed",
         [this] {
             // The last side button is pressed after the change is typed, so answering "Nie" has
             // to bring back the show page, not merely leave the window as it was.
             clickSideButton(3);
             doubleClickRow(0);
             retype("ed17", QStringLiteral("zadzwonić do matki"));
             clickSideButton(4);
         },
         true, RegisterWindow::ShowTab},
        {"a changed application saved",
         [this] {
             clickSideButton(3);
             doubleClickRow(0);
             retype("Edit13", QStringLiteral("kowalska nowak"));
             // The answer is set before the click because the question about saving comes up
             // during it.
             w.dialogs.answer(true);
             click("Button1");
         },
         false, RegisterWindow::ListTab},
    };
    // Nine cases with two endings make eighteen passes.
    for (const Ending ending : {Ending::Finish, Ending::WindowClose}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (ending == Ending::Finish ? " / Zakończ" : " / window close"));
            start();
            c.work();
            // Saving shows messages of its own; they are dropped here so that the boxes counted
            // below come from the ending alone.
            w.dialogs.clear();
            QSignalSpy closed(w.registerWindow.get(), &RegisterWindow::closed);
            if (c.asked) {
                // "Nie": the program goes on with what was typed, on the page where it was typed.
                w.dialogs.answer(false);
                end(ending);
                EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"question", unsavedQuestion}}));
                EXPECT_EQ(closed.count(), 0);
                EXPECT_TRUE(w.registerWindow->isVisible());
                EXPECT_EQ(w.registerWindow->activePage(), c.keptOn);
                EXPECT_EQ(w.registerWindow->pressedSideButton(), c.keptOn);
                // Without this the refused question would stay recorded, and the count after the
                // second ending would be 2 instead of 1.
                w.dialogs.clear();
                w.dialogs.answer(true);
            }
            // The first ending for a case that is not asked about, the second for one that is,
            // this time answered with yes.
            end(ending);
            EXPECT_EQ(w.dialogs.boxes.size(), c.asked ? 1u : 0u);
            EXPECT_EQ(closed.count(), 1);
            EXPECT_FALSE(w.registerWindow->isVisible());
        }
    }
}
