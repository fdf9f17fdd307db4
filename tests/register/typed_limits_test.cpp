// Nothing is cut without a word: a key refused by a full box and a paste cut to the box's limit show the limit under
// the box, and the school list says before saving when two names would be kept by applications as one.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "register/filter_hint.h"
#include "register/register_window.h"
#include "startup/login_window.h"
#include "startup/new_database_window.h"
#include "session/school_names.h"
#include "storage/school_list.h"
#include "support/recording_notices.h"
#include "support/register_window_test.h"
#include "support/typing.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

using TypedLimitsTest = RegisterWindowTest;

void paste(QWidget* box, const QString& text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

TEST(LimitHint, SaysTheLimitInPolish)
{
    EXPECT_EQ(limitHint(20), QStringLiteral("Najwyżej 20 znaków"));
    EXPECT_EQ(limitHint(2), QStringLiteral("Najwyżej 2 znaki"));
    EXPECT_EQ(limitHint(5), QStringLiteral("Najwyżej 5 znaków"));
    EXPECT_EQ(limitHint(22), QStringLiteral("Najwyżej 22 znaki"));
    EXPECT_EQ(limitHint(12), QStringLiteral("Najwyżej 12 znaków"));
    EXPECT_EQ(limitHint(180, true), QStringLiteral("Najwyżej 180 znaków (nowy wiersz liczy się za dwa)"));
}

// Each box is filled to its limit by a paste that fits (no hint), then a key is typed into the full box, then a
// longer text is pasted over the whole box.
TEST_F(TypedLimitsTest, AFullBoxAndACutPasteShowTheLimitUntilTheNextKeyTaken)
{
    const struct
    {
        const char* box;
        RegisterWindow::Page page;
        QChar letter;
        int limit;
        QString hint;
    } cases[] = {
        {"Edit1", RegisterWindow::AddTab, 'A', 20, QStringLiteral("Najwyżej 20 znaków")},
        {"Edit2", RegisterWindow::AddTab, QChar(0x141), 20, QStringLiteral("Najwyżej 20 znaków")},
        {"Edit3", RegisterWindow::AddTab, 'I', 2, QStringLiteral("Najwyżej 2 znaki")},
        {"Edit4", RegisterWindow::AddTab, 'd', 100, QStringLiteral("Najwyżej 100 znaków")},
        {"Edit15", RegisterWindow::AddTab, 'p', 100, QStringLiteral("Najwyżej 100 znaków")},
        {"Edit5", RegisterWindow::AddTab, '7', 5, QStringLiteral("Najwyżej 5 znaków")},
        {"Edit6", RegisterWindow::AddTab, 'u', 100, QStringLiteral("Najwyżej 100 znaków")},
        {"Edit13", RegisterWindow::ShowTab, 'N', 20, QStringLiteral("Najwyżej 20 znaków")},
        {"ed17", RegisterWindow::ShowTab, 'u', 100, QStringLiteral("Najwyżej 100 znaków")},
        {"Edit10", RegisterWindow::SearchTab, 'K', 20, QStringLiteral("Najwyżej 20 znaków")},
        {"Edit9", RegisterWindow::SearchTab, '1', 5, QStringLiteral("Najwyżej 5 znaków")},
        {"Edit7", RegisterWindow::SchoolTab, 's', 20, QStringLiteral("Najwyżej 20 znaków")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        w.registerWindow->setActivePage(c.page);
        activate();
        QLineEdit* box = edit(c.box);
        auto* hint = w.registerWindow->findChild<QLabel*>(QString::fromLatin1(c.box) + QStringLiteral("Hint"));
        ASSERT_NE(hint, nullptr);
        const QString full(c.limit, c.letter);
        retype(box, QString());
        paste(box, full);
        EXPECT_EQ(box->text(), full);
        EXPECT_FALSE(hint->isVisible());

        typeText(box, QString(c.letter));
        EXPECT_EQ(box->text(), full);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), c.hint);
        EXPECT_EQ(hint->window(), w.registerWindow.get());
        EXPECT_TRUE(w.dialogs.boxes.empty());
        // A key the box takes ends the hint.
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), full.left(c.limit - 1));
        EXPECT_FALSE(hint->isVisible());

        box->selectAll();
        paste(box, full + QString(3, c.letter));
        EXPECT_EQ(box->text(), full);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), c.hint);
        // The keyboard leaving the box ends the hint as well.
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_FALSE(hint->isVisible());
    }
}

// A memo counts a line break as two characters, and says so.
TEST_F(TypedLimitsTest, AMemoSaysItsLimitWhenAPasteOrAKeyDoesNotFit)
{
    w.registerWindow->setActivePage(RegisterWindow::AddTab);
    activate();
    QPlainTextEdit* applicant = memo("Memo1");
    auto* hint = w.registerWindow->findChild<QLabel*>(QStringLiteral("Memo1Hint"));
    ASSERT_NE(hint, nullptr);
    applicant->setFocus();
    paste(applicant, QString(170, 'a') + QStringLiteral("\ntel. 600 100 200"));
    EXPECT_EQ(applicant->toPlainText(), QString(170, 'a') + QStringLiteral("\ntel. 600"));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Najwyżej 180 znaków (nowy wiersz liczy się za dwa)"));
    QTest::keyClick(applicant, Qt::Key_Backspace);
    EXPECT_FALSE(hint->isVisible());
    typeText(applicant, QStringLiteral("0"));
    EXPECT_FALSE(hint->isVisible());
    typeText(applicant, QStringLiteral("1"));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(applicant->toPlainText(), QString(170, 'a') + QStringLiteral("\ntel. 600"));
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

// "Szkoła Podstawowa nr 3" is kept as "Szkoła Podstawowa nr" with a word; "…nr 7" would be the same school in every
// application, and the page says so instead of a bare duplicate message.
TEST_F(TypedLimitsTest, TheSchoolPageSaysBeforeSavingThatTwoNamesBecomeOneWhenCut)
{
    w.useSchools({});
    w.registerWindow->setActivePage(RegisterWindow::SchoolTab);
    activate();
    QLineEdit* newName = edit("Edit7");
    auto* hint = w.registerWindow->findChild<QLabel*>(QStringLiteral("Edit7Hint"));
    newName->setFocus();
    typeText(newName, QStringLiteral("Szkoła Podstawowa nr"));
    EXPECT_FALSE(hint->isVisible());
    typeText(newName, QStringLiteral(" 3"));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Najwyżej 20 znaków"));
    QTest::keyClick(newName, Qt::Key_Return);
    EXPECT_EQ(w.registerWindow->schools().names(), QStringList{QStringLiteral("Szkoła Podstawowa nr")});
    EXPECT_TRUE(w.dialogs.boxes.empty());

    const QString sameWhenCut = QStringLiteral(
        "Szkoła nie została dodana. Wniosek zapisuje tylko 20 znaków nazwy szkoły, a \"Szkoła Podstawowa nr "
        "7\" skrócona do 20 znaków to \"Szkoła Podstawowa nr\", tak samo jak szkoła \"Szkoła Podstawowa "
        "nr\" z listy: we wnioskach byłyby jedną szkołą. Wpisz krótszą nazwę, np. ze skrótem \"SP\".");
    // Typed, and pasted.
    for (const bool pasted : {false, true}) {
        SCOPED_TRACE(pasted ? "pasted" : "typed");
        w.dialogs.clear();
        newName->selectAll();
        if (pasted)
            paste(newName, QStringLiteral("Szkoła Podstawowa nr 7"));
        else
            typeText(newName, QStringLiteral("Szkoła Podstawowa nr 7"));
        EXPECT_EQ(newName->text(), QStringLiteral("Szkoła Podstawowa nr"));
        EXPECT_TRUE(hint->isVisible());
        QTest::keyClick(newName, Qt::Key_Return);
        EXPECT_EQ(w.dialogs.boxes, (std::vector<Box>{{"information", sameWhenCut}}));
        EXPECT_EQ(w.registerWindow->schools().names(), QStringList{QStringLiteral("Szkoła Podstawowa nr")});
    }
    RecordingNotices notices;
    EXPECT_EQ(baza::loadSchools(w.state.schoolListPath(), notices).names,
              std::vector<std::string>{platform::toStored(QStringLiteral("Szkoła Podstawowa nr"))});

    // The same name typed whole, within the limit, is the plain duplicate it always was.
    w.dialogs.clear();
    newName->selectAll();
    typeText(newName, QStringLiteral("szkoła podstawowa nr"));
    QTest::keyClick(newName, Qt::Key_Return);
    EXPECT_EQ(w.dialogs.texts(),
              QStringList{QStringLiteral("Szkoła \"szkoła podstawowa nr\" już znajduje się na liście!")});

    // A shorter name is taken.
    w.dialogs.clear();
    newName->selectAll();
    typeText(newName, QStringLiteral("SP nr 7"));
    QTest::keyClick(newName, Qt::Key_Return);
    EXPECT_TRUE(w.dialogs.boxes.empty());
    EXPECT_EQ(w.registerWindow->schools().names().size(), 2);
    EXPECT_GE(w.registerWindow->schools().indexOf(QStringLiteral("SP nr 7")), 0);
}

// Names read from the file may be longer than an application keeps: a rename that would make two of them one is
// refused before the question about applications that carry the old name.
TEST_F(TypedLimitsTest, ARenameToANameThatCutEqualsAnotherSchoolIsRefusedBeforeTheQuestion)
{
    const QString first = QStringLiteral("Liceum Ogólnokształcące nr 1");
    const QString third = QStringLiteral("Liceum Ogólnokształcące nr 3 w Krakowie");
    w.useSchools({first, third});
    w.registerWindow->setActivePage(RegisterWindow::SchoolTab);
    activate();
    auto* list = control<QListWidget>("ListBox1");
    const auto item = list->findItems(third, Qt::MatchExactly);
    ASSERT_EQ(item.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item.first()).center());
    retype("Edit8", QStringLiteral("Liceum Ogólnokształcące nr 1 w Krakowie"));
    click("Button7");
    EXPECT_EQ(w.dialogs.texts(),
              QStringList{QStringLiteral(
                  "Nazwa nie została zmieniona. Wniosek zapisuje tylko 20 znaków nazwy szkoły, a \"Liceum "
                  "Ogólnokształcące nr 1 w Krakowie\" skrócona do 20 znaków to \"Liceum Ogólnokształc\", tak samo jak "
                  "szkoła \"Liceum Ogólnokształcące nr 1\" z listy: we wnioskach byłyby jedną szkołą. Wpisz krótszą "
                  "nazwę, np. ze skrótem \"SP\".")});
    EXPECT_EQ(w.registerWindow->schools().names(), (QStringList{first, third}));

    // A name that no application would confuse is renamed after the question, as before.
    w.dialogs.clear();
    retype("Edit8", QStringLiteral("LO nr 3 w Krakowie"));
    w.dialogs.answer(true);
    click("Button7");
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(w.dialogs.boxes[0].kind, "question");
    EXPECT_EQ(w.registerWindow->schools().names(), (QStringList{first, QStringLiteral("LO nr 3 w Krakowie")}));
}

// The password boxes of the login and of a new database take ten characters, and say so as the register's boxes do.
TEST(PasswordLimits, AFullPasswordBoxAndACutPasteShowTheLimit)
{
    StartupWindows w;
    w.start();
    const auto check = [&](QWidget& window, const char* name) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* box = control<QLineEdit>(window, name);
        auto* hint = window.findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("Hint"));
        ASSERT_NE(hint, nullptr);
        box->setFocus(Qt::TabFocusReason);
        typeText(box, QStringLiteral("tajnehaslo"));
        EXPECT_FALSE(hint->isVisible());
        typeText(box, QStringLiteral("1"));
        EXPECT_EQ(box->text(), QStringLiteral("tajnehaslo"));
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), QStringLiteral("Najwyżej 10 znaków"));
        EXPECT_EQ(hint->window(), &window);
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_FALSE(hint->isVisible());

        box->selectAll();
        paste(box, QStringLiteral("bardzotajnehaslo"));
        EXPECT_EQ(box->text(), QStringLiteral("bardzotajn"));
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), QStringLiteral("Najwyżej 10 znaków"));
        EXPECT_TRUE(w.dialogs.boxes.empty());
    };
    check(w.loginWindow(), "Edit1");
    QTest::mouseClick(control<QPushButton>(w.loginWindow(), "Button2"), Qt::LeftButton);
    check(w.newDatabaseWindow(), "Edit2");
    check(w.newDatabaseWindow(), "Edit3");
}
