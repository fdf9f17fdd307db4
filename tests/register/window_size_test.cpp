// The register window on today's screens: resizable, growing its pages, and the form-error window minimized.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "register/list_page.h"
#include "register/form_error_window.h"
#include "support/register_window_test.h"

using namespace testing_support;

namespace {

using WindowSizeTest = RegisterWindowTest;

// One reading of the boxes that the resize test compares. The sizes are held by value, so the
// first reading keeps its numbers while the window grows.
struct Sizes
{
    // `measure` fills these by position, so a member moved here must move there too: all six are
    // QSize, and a swapped pair would still compile.
    QSize firstName, applicant, remarks, district, list, showDistrict;
};

} // namespace

TEST_F(WindowSizeTest, OpensAtLeastAtItsDesignedSizeAndItsBoxesGrowWithIt)
{
    EXPECT_GE(w.registerWindow->width(), 688);
    EXPECT_GE(w.registerWindow->height(), 463);
    EXPECT_TRUE(w.registerWindow->windowFlags() & Qt::WindowMaximizeButtonHint);
    // A window of fixed size has equal minimum and maximum, so both directions need the strict
    // comparison.
    EXPECT_LT(w.registerWindow->minimumWidth(), w.registerWindow->maximumWidth());
    EXPECT_LT(w.registerWindow->minimumHeight(), w.registerWindow->maximumHeight());
    const auto measure = [&] {
        return Sizes{edit("Edit1")->size(), memo("Memo1")->size(), edit("Edit6")->size(),
                     memo("Memo2")->size(), view()->size(),        memo("me2")->size()};
    };
    // Sizes are laid out for every page, shown or not, once each has been shown.
    const auto showEveryPage = [&] {
        for (const RegisterWindow::Page page :
             {RegisterWindow::ShowTab, RegisterWindow::ListTab, RegisterWindow::AddTab})
            w.registerWindow->setActivePage(page);
    };
    showEveryPage();
    w.registerWindow->setActivePage(RegisterWindow::SearchTab);
    // Every school drop-down shows a name of twenty characters whole.
    for (const char* name : {"ComboBox1", "ComboBox3", "ComboBox5"}) {
        QComboBox* box = combo(name);
        // Measured in the box's own font, so the limit follows the fonts of the machine. The 20
        // pixels on top are needed because the frame and the arrow take width from the text.
        const int nameWidth = box->fontMetrics().horizontalAdvance(QStringLiteral("SZKOŁA PODSTAWOWA 12"));
        EXPECT_GE(box->width(), nameWidth + 20) << name;
    }
    const Sizes before = measure();
    w.registerWindow->resize(1400, 900);
    showEveryPage();
    const Sizes after = measure();
    // The margins are parts of the window's growth. From 688 by 463 it gains 712 by 437 pixels:
    // the list must take over 400 and 300 of these, a memo over 50 in height.
    EXPECT_GT(after.firstName.width(), before.firstName.width() + 100);
    EXPECT_GT(after.remarks.width(), before.remarks.width() + 100);
    EXPECT_GT(after.applicant.height(), before.applicant.height() + 50);
    EXPECT_GT(after.district.height(), before.district.height() + 50);
    EXPECT_GT(after.showDistrict.height(), before.showDistrict.height() + 50);
    EXPECT_GT(after.list.width(), before.list.width() + 400);
    EXPECT_GT(after.list.height(), before.list.height() + 300);

    w.registerWindow->showMaximized();
    // The window system may maximize the window later than the call returns, so the state is
    // waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.registerWindow->isMaximized(); }));
}

TEST_F(WindowSizeTest, MinimizingTheFormErrorWindowNeitherClosesItNorEnablesTheRegister)
{
    w.registerWindow->context().addFormError(QStringLiteral("Pole \"imię\" nie może być puste!"));
    w.registerWindow->context().showFormErrors();
    ASSERT_TRUE(w.formErrors->isVisible());
    ASSERT_FALSE(w.registerWindow->isEnabled());

    w.formErrors->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.formErrors->isMinimized(); }));
    // Closing enables the register and empties the lines, as the end of this test shows. Still
    // disabled and with its message, the window was only minimized.
    EXPECT_FALSE(w.registerWindow->isEnabled());
    EXPECT_EQ(w.formErrors->lines(), QStringList{QStringLiteral("Pole \"imię\" nie może być puste!")});

    w.formErrors->showNormal();
    EXPECT_EQ(w.formErrors->lines(), QStringList{QStringLiteral("Pole \"imię\" nie może być puste!")});
    closeFormErrors();
    EXPECT_TRUE(w.registerWindow->isEnabled());
    EXPECT_TRUE(w.formErrors->lines().isEmpty());
}
