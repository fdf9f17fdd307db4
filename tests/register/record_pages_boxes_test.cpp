#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "register/record_pages_fixture.h"
#include "support/typing.h"

using namespace testing_support;

// The search and show/change boxes keep only the characters of their kind, whatever is typed.
TEST_F(RecordPagesTest, BoxesOfTheSearchAndShowPagesFilterWhatIsTyped)
{
    const struct
    {
        const char* box;
        RegisterWindow::Page page;
        QString typed;
        QString kept;
    } cases[] = {
        {"Edit10", RegisterWindow::SearchTab, "kowal-ski*", "KOWAL-SKI*"},
        {"Edit10", RegisterWindow::SearchTab, "kowalska  nowak", "KOWALSKA NOWAK"},
        {"Edit11", RegisterWindow::SearchTab, "ana v1", "ANA V"},
        {"Edit11", RegisterWindow::SearchTab, " 'mar'iana", "MAR'IANA"},
        {"Edit11", RegisterWindow::SearchTab, "łucja", "ŁUCJA"},
        {"Edit9", RegisterWindow::SearchTab, "12a*3", "12*3"},
        {"Edit9", RegisterWindow::SearchTab, "1234567", "12345"},
        {"Edit12", RegisterWindow::ShowTab, "jan-maria*", "JAN-MARIA"},
        {"Edit13", RegisterWindow::ShowTab, "żak 1", "ŻAK "},
        {"Edit13", RegisterWindow::ShowTab, "o'' connor", "O'CONNOR"},
        {"Edit14", RegisterWindow::ShowTab, "iv", "IV"},
        {"Edit14", RegisterWindow::ShowTab, "x1-", "1-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        w.registerWindow->setActivePage(c.page);
        retype(c.box, c.typed);
        EXPECT_EQ(edit(c.box)->text(), c.kept);
    }
    // The number box is the program's alone, and its filter runs on what the program writes.
    w.registerWindow->setActivePage(RegisterWindow::ShowTab);
    QLineEdit* number = edit("Edit16");
    EXPECT_TRUE(number->isReadOnly());
    number->setFocus();
    typeText(number, "5");
    EXPECT_EQ(number->text(), "");
    number->setText("1a2");
    EXPECT_EQ(number->text(), "12");
}

// In the fixed-size window nothing may be cut off, squeezed below its size or lie over anything else.
TEST_F(RecordPagesTest, ControlsOfBothPagesFitWithoutOverlapping)
{
    const struct
    {
        RegisterWindow::Page page;
        const char* container;
        int controls; // fields, their labels and the buttons (the show/change page: clear, save, print, PDF)
    } cases[] = {{RegisterWindow::SearchTab, "Panel2", 14}, {RegisterWindow::ShowTab, "GroupBox5", 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.container);
        w.registerWindow->setActivePage(c.page);
        QApplication::processEvents();
        auto* container = control<QWidget>(c.container);
        ASSERT_TRUE(container->isVisible());
        EXPECT_TRUE(w.registerWindow->rect().contains(
            QRect(container->mapTo(w.registerWindow.get(), QPoint(0, 0)), container->size())));
        QList<QWidget*> shown;
        for (QWidget* child : container->findChildren<QWidget*>()) {
            if (child->isVisible() && child->parentWidget() == container)
                shown.append(child);
        }
        ASSERT_EQ(shown.size(), c.controls);
        for (QWidget* child : shown) {
            const std::string name =
                (child->objectName().isEmpty() ? child->property("text").toString() : child->objectName())
                    .toStdString();
            EXPECT_TRUE(container->rect().contains(child->geometry())) << name;
            EXPECT_GE(child->width(), child->minimumSizeHint().width()) << name;
            EXPECT_GE(child->height(), child->minimumSizeHint().height()) << name;
            for (QWidget* other : shown) {
                if (other != child) {
                    EXPECT_FALSE(child->geometry().intersects(other->geometry()))
                        << name << " / " << other->objectName().toStdString();
                }
            }
        }
    }
}
