#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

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
        // fields, their labels and the buttons (the search page: "We wszystkich latach" besides; the show/change
        // page: clear, save, print, PDF)
        int controls;
    } cases[] = {{RegisterWindow::SearchTab, "Panel2", 15}, {RegisterWindow::ShowTab, "GroupBox5", 32}};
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

// The show/change page stands and walks in the add page's order, so a clerk who knows one page knows the other; each
// box keeps its name.
TEST_F(RecordPagesTest, TheShowPageHasTheAddPagesOrderOfFields)
{
    openDatabase({fullRecord("ANNA", "NOWAK", "2015-01-01", "SP 1", "1")});
    // Each field's box on the add page and on the show/change page.
    const std::vector<std::pair<QString, QString>> boxes = {
        {"Edit1", "Edit12"},        {"Edit2", "Edit13"},
        {"Memo1", "me1"},           {"DateTimePicker1", "DateTimePicker3"},
        {"ComboBox1", "ComboBox5"}, {"DateTimePicker2", "DateTimePicker5"},
        {"Edit3", "Edit14"},        {"Edit4", "ed18"},
        {"Edit15", "Edit17"},       {"Edit5", "Edit16"},
        {"ComboBox2", "ComboBox6"}, {"Memo2", "me2"},
        {"Memo3", "me3"},           {"Edit6", "ed17"}};
    const auto showName = [&](const QString& addName) {
        const auto found = std::find_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.first == addName; });
        return found == boxes.end() ? QStringLiteral("(not a field: ") + addName + ")" : found->second;
    };
    // The boxes of a page by column, top to bottom, and as Tab walks them from the first one.
    const auto placed = [&](RegisterWindow::Page page, bool addPage) {
        w.registerWindow->setActivePage(page);
        activate();
        QApplication::processEvents();
        std::vector<std::pair<std::pair<bool, int>, QString>> at;
        QWidget* group = control<QWidget>(addPage ? "GroupBox1" : "GroupBox5");
        for (const auto& [add, show] : boxes) {
            QWidget* box = control<QWidget>((addPage ? add : show).toLatin1().constData());
            const QPoint corner = box->mapTo(group, QPoint(0, 0));
            at.push_back({{corner.x() > group->width() / 2, corner.y()}, addPage ? showName(add) : show});
        }
        std::sort(at.begin(), at.end());
        QStringList names;
        for (const auto& entry : at)
            names.append(entry.second);
        return names;
    };
    const auto walked = [&](RegisterWindow::Page page, const char* first, bool addPage) {
        w.registerWindow->setActivePage(page);
        activate();
        QTest::mouseClick(edit(first), Qt::LeftButton);
        QStringList names;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const QString name = QApplication::focusWidget()->objectName();
            names.append(addPage ? showName(name) : name);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return names;
    };
    const QStringList shownOrder = placed(RegisterWindow::ShowTab, false);
    EXPECT_EQ(shownOrder, placed(RegisterWindow::AddTab, true));
    EXPECT_LT(shownOrder.indexOf("DateTimePicker5"), shownOrder.indexOf("Edit14"));
    const QStringList tabOrder = walked(RegisterWindow::ShowTab, "Edit12", false);
    EXPECT_EQ(tabOrder, walked(RegisterWindow::AddTab, "Edit1", true));
    EXPECT_EQ(tabOrder.indexOf("DateTimePicker5") + 1, tabOrder.indexOf("Edit14"));
}
