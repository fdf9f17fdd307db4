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
        TForm1::Page page;
        QString typed;
        QString kept;
    } cases[] = {
        {"Edit10", TForm1::SearchTab, "kowal-ski*", "KOWALSKI*"},
        {"Edit11", TForm1::SearchTab, "ana v1", "ANA"},
        {"Edit11", TForm1::SearchTab, "łucja", "ŁUCJA"},
        {"Edit9", TForm1::SearchTab, "12a*3", "12*3"},
        {"Edit9", TForm1::SearchTab, "1234567", "12345"},
        {"Edit12", TForm1::ShowTab, "jan-maria*", "JANMARIA"},
        {"Edit13", TForm1::ShowTab, "żak 1", "ŻAK"},
        {"Edit14", TForm1::ShowTab, "iv", "IV"},
        {"Edit14", TForm1::ShowTab, "x1-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        w.form1->setActivePage(c.page);
        retype(c.box, c.typed);
        EXPECT_EQ(edit(c.box)->text(), c.kept);
    }
    // The number box is the program's alone, and its filter runs on what the program writes.
    w.form1->setActivePage(TForm1::ShowTab);
    QLineEdit* number = edit("Edit16");
    EXPECT_TRUE(number->isReadOnly());
    number->setFocus();
    typeText(number, "5");
    EXPECT_EQ(number->text(), "");
    number->setText("1a2");
    EXPECT_EQ(number->text(), "12");
}
