#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "register/record_pages_fixture.h"
#include "register/school_page.h"
#include "register/show_page.h"
#include "support/db_fixture.h"

using namespace testing_support;

namespace {

class ShowPageOpenTest : public RecordPagesTest
{
protected:
    void SetUp() override
    {
        w.form1->schools().setNames({"SP 1", "SP 2"});
        w.clock.value = QDateTime(QDate(2007, 3, 15), QTime(10, 30));
    }

    // Every box of the page is empty and nothing is chosen; the dates are as given.
    void expectEmpty(const QDate& receivedDate) const
    {
        for (const char* name : {"Edit12", "Edit13", "Edit14", "ed18", "Edit17", "Edit16", "ed17"})
            EXPECT_EQ(edit(name)->text(), "") << name;
        for (const char* name : {"me1", "me2", "me3"})
            EXPECT_EQ(control<platform::MemoBox>(name)->toPlainText(), "") << name;
        EXPECT_EQ(control<QComboBox>("ComboBox5")->currentIndex(), -1);
        EXPECT_EQ(control<QComboBox>("ComboBox6")->currentIndex(), -1);
        EXPECT_EQ(picker("DateTimePicker3")->date(), QDate(1980, 1, 1));
        EXPECT_EQ(picker("DateTimePicker5")->date(), receivedDate);
        EXPECT_FALSE(button("Button1")->isEnabled());
    }
};

} // namespace

TEST_F(ShowPageOpenTest, StartState)
{
    EXPECT_EQ(w.form1->groupBox(5)->title(), "Pokaż/ZmienWniosek");
    expectEmpty(QDate(2007, 3, 15));
    EXPECT_EQ(control<QComboBox>("ComboBox5")->count(), 0);
    EXPECT_EQ(static_cast<platform::ChoiceBox*>(control<QComboBox>("ComboBox6"))->items(),
              (QStringList{"Poradnia", "Archiwum"}));
    const std::pair<const char*, int> limits[] = {{"Edit12", 20},  {"Edit13", 20}, {"Edit14", 3}, {"ed18", 100},
                                                  {"Edit17", 100}, {"Edit16", 5},  {"ed17", 100}};
    for (const auto& [name, limit] : limits)
        EXPECT_EQ(edit(name)->maxLength(), limit) << name;
    for (const char* name : {"me1", "me2", "me3"})
        EXPECT_EQ(control<platform::MemoBox>(name)->maxStored(), 180) << name;
    EXPECT_EQ(button("Button1")->text(), "Zapisz zmiany");
    EXPECT_EQ(button("Button6")->text(), QStringLiteral("Wyczyść"));
}

TEST_F(ShowPageOpenTest, DoubleClickOpensTheRowWithEveryField)
{
    openDatabase({fullRecord("ZOFIA", "ZIEL", "2000-01-01", "SP 2", "3"),
                  fullRecord("ŁUCJA", "ŻAK", "2001-02-03", "sp 1", "12", "ARCHIWUM"),
                  fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9")});
    w.form1->setActivePage(TForm1::ListTab);
    w.form1->pressSideButton(TForm1::ListTab);
    ASSERT_EQ(column(0), (QStringList{"ADAM", "ŁUCJA", "ZOFIA"}));
    doubleClickRow(1);

    EXPECT_EQ(w.form1->activePage(), TForm1::ShowTab);
    EXPECT_EQ(w.form1->pressedSideButton(), TForm1::ShowTab);
    EXPECT_TRUE(button("Button1")->isEnabled());
    EXPECT_FALSE(w.form5->isVisible());
    const std::pair<const char*, QString> texts[] = {
        {"Edit12", "ŁUCJA"}, {"Edit13", "ŻAK"},      {"Edit14", "II"},     {"Edit17", "Powód 12"},
        {"Edit16", "12"},    {"ed18", "Decyzja 12"}, {"ed17", "Uwagi 12"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(edit(name)->text(), text) << name;
    EXPECT_EQ(control<platform::MemoBox>("me1")->toPlainText(), "Matka ŻAK\ntel. 123");
    EXPECT_EQ(control<platform::MemoBox>("me1")->storedText(), "Matka ŻAK\r\ntel. 123");
    EXPECT_EQ(control<platform::MemoBox>("me2")->toPlainText(), "Rejon 12");
    EXPECT_EQ(control<platform::MemoBox>("me3")->toPlainText(), "Załącznik 12");
    EXPECT_EQ(picker("DateTimePicker3")->date(), QDate(2001, 2, 3));
    EXPECT_EQ(picker("DateTimePicker5")->date(), QDate(2007, 2, 12));
    // The stored school and status are found among the entries whatever their letter case.
    EXPECT_EQ(static_cast<platform::ChoiceBox*>(control<QComboBox>("ComboBox5"))->items(),
              (QStringList{"SP 1", "SP 2"}));
    EXPECT_EQ(control<QComboBox>("ComboBox5")->currentText(), "SP 1");
    EXPECT_EQ(control<QComboBox>("ComboBox6")->currentText(), "Archiwum");
    const EditKey& key = w.state.editKey;
    EXPECT_EQ(key.firstName, platform::toStored("ŁUCJA"));
    EXPECT_EQ(key.lastName, platform::toStored("ŻAK"));
    EXPECT_EQ(key.birthDate, "2001-02-03");
    EXPECT_EQ(key.school, "sp 1");
    EXPECT_EQ(key.number, "12");
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(ShowPageOpenTest, GuestDoubleClickOpensNothing)
{
    openDatabase({fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9")}, false);
    list().clearRows();
    w.form1->setActivePage(TForm1::SearchTab);
    click("Button10");
    ASSERT_EQ(column(0), QStringList{"ADAM"});
    ASSERT_EQ(w.form1->activePage(), TForm1::ListTab);
    doubleClickRow(0);
    EXPECT_EQ(w.form1->activePage(), TForm1::ListTab);
    EXPECT_EQ(edit("Edit12")->text(), "");
    EXPECT_EQ(w.state.editKey.firstName, "");
    EXPECT_FALSE(button("Button1")->isEnabled());
    EXPECT_TRUE(w.dialogs.boxes.empty());
}

TEST_F(ShowPageOpenTest, DoubleClickBelowTheRowsOpensNothing)
{
    openDatabase({fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9")});
    w.form1->setActivePage(TForm1::ListTab);
    clickRow(0);
    const QRect last = view()->visualRect(list().model()->index(0, 1));
    doubleClickAt(QPoint(last.center().x(), last.bottom() + 40));
    ASSERT_FALSE(view()->selectionModel()->hasSelection());
    EXPECT_EQ(w.form1->activePage(), TForm1::ListTab);
    EXPECT_EQ(edit("Edit12")->text(), "");
    EXPECT_FALSE(button("Button1")->isEnabled());
}

TEST_F(ShowPageOpenTest, ApplicationGoneFromTheFileRefreshesTheListAndOpensNothing)
{
    const std::vector<baza::RequestRecord> records = {fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9"),
                                                      fullRecord("EWA", "EFG", "2002-01-01", "SP 1", "4"),
                                                      fullRecord("OLA", "OPQ", "2002-01-01", "SP 1", "6")};
    openDatabase(records);
    w.form1->setActivePage(TForm1::ListTab);
    // Another copy of the program changed the file since the list was filled.
    writeDatabase(databasePath(), "", {records[0], records[2]});
    doubleClickRow(1);
    EXPECT_EQ(w.dialogs.boxes,
              (std::vector<Box>{
                  {"information", QStringLiteral("Nie znaleziono wniosku w bazie. Lista zostanie odświeżona.")}}));
    EXPECT_EQ(column(0), (QStringList{"ADAM", "OLA"}));
    EXPECT_EQ(list().countLabel()->text(), "2");
    expectEmpty(QDate(2007, 1, 1));
    EXPECT_EQ(w.state.editKey.firstName, "");
    EXPECT_FALSE(w.form5->isVisible());

    // A save attempt finds nothing to save: the button stays disabled, Enter does nothing.
    QTest::keyClick(edit("Edit12"), Qt::Key_Return);
    EXPECT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(storedRecords().size(), 2u);
}

TEST_F(ShowPageOpenTest, DeletedFileShowsTheWarningThenTheFailure)
{
    openDatabase({fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9")});
    w.form1->setActivePage(TForm1::ListTab);
    std::remove(databasePath().c_str());
    doubleClickRow(0);
    ASSERT_EQ(w.dialogs.boxes.size(), 2u);
    EXPECT_EQ(w.dialogs.boxes[0], (Box{"warning", "Blad zapisu ! "}));
    EXPECT_EQ(w.dialogs.boxes[1].kind, "error");
    EXPECT_FALSE(w.dialogs.boxes[1].text.isEmpty());
    EXPECT_FALSE(w.form5->isVisible());
    EXPECT_EQ(w.form1->activePage(), TForm1::ShowTab);
    EXPECT_EQ(edit("Edit12")->text(), "");
    EXPECT_EQ(w.state.editKey.firstName, "");
    EXPECT_FALSE(button("Button1")->isEnabled());
}

TEST_F(ShowPageOpenTest, DamagedStoredDateEndsTheFillingWhereItStands)
{
    baza::RequestRecord damaged = fullRecord("ADAM", "ABC", "2002-01-01", "SP 1", "9");
    baza::storeField(damaged.birthDate, "2002-13-45");
    openDatabase({damaged});
    w.form1->setActivePage(TForm1::ListTab);
    doubleClickRow(0);
    ASSERT_EQ(w.dialogs.boxes.size(), 1u);
    EXPECT_EQ(w.dialogs.boxes[0].kind, "error");
    EXPECT_TRUE(w.dialogs.boxes[0].text.contains("2002-13-45"));
    // Filled before the date: first name, the key, surname, applicant. Nothing after it.
    EXPECT_EQ(edit("Edit12")->text(), "ADAM");
    EXPECT_EQ(w.state.editKey.birthDate, "2002-13-45");
    EXPECT_EQ(edit("Edit13")->text(), "ABC");
    EXPECT_EQ(control<platform::MemoBox>("me1")->toPlainText(), "Matka ABC\ntel. 123");
    EXPECT_EQ(control<QComboBox>("ComboBox5")->count(), 0);
    EXPECT_EQ(edit("Edit16")->text(), "");
    EXPECT_FALSE(button("Button1")->isEnabled());
    EXPECT_EQ(w.form1->activePage(), TForm1::ShowTab);
    EXPECT_FALSE(w.form5->isVisible());
}
