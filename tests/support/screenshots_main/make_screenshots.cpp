// Takes the README's pictures of the register window, typed into as a clerk types: the add page filled in, the
// list with search results, and the window at the size of the whole screen. Run under a real X server (Xvfb):
//   make_screenshots OUTPUT_FOLDER [NAME_SUFFIX]
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <cstdio>
#include <iostream>
#include <tuple>

#include "platform/look.h"
#include "platform/report_view.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "register/register_window.h"
#include "storage/file.h"
#include "support/db_fixture.h"
#include "support/modal_answers.h"
#include "support/typing.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

std::string stored(const char* utf8)
{
    return platform::toStored(QString::fromUtf8(utf8));
}

// An application with the decision and the reason typed for it.
baza::RequestRecord decided(baza::RequestRecord record, const char* decision, const char* reason)
{
    baza::RecordValues values = baza::recordValues(record);
    values.decision = stored(decision);
    values.examReason = stored(reason);
    return baza::buildRecord(values, baza::fieldText(record.number));
}

void save(QWidget& window, const QString& path)
{
    QTest::qWait(300);
    if (!window.grab().save(path))
        std::cerr << "cannot write " << path.toStdString() << "\n";
    std::cout << path.toStdString() << " " << window.width() << "x" << window.height() << "\n";
}

template <typename T> T* child(QWidget& window, const char* name)
{
    return window.findChild<T*>(QString::fromLatin1(name));
}

void typeInto(QWidget* box, const QString& text)
{
    box->setFocus(Qt::TabFocusReason);
    typeText(box, text);
}

} // namespace

int main(int argc, char** argv)
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QApplication app(argc, argv);
    platform::applyProgramLook(app);
    if (argc < 2) {
        std::cerr << "make_screenshots OUTPUT_FOLDER [NAME_SUFFIX]\n";
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/");
    const QString suffix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    RegisterWindows w;
    w.clock.value = QDateTime(QDate(2026, 3, 16), QTime(9, 0));
    writeDatabase(w.dataDir() + "2026.dbx", "",
                  {decided(makeRecord("ADAM", "KOWALSKI", "2015-02-01", "SP 1", "1"), "Opinia", "Dysleksja"),
                   decided(makeRecord(stored("ŁUCJA"), stored("NOWAK"), "2016-05-12", stored("SP 3 w Łodzi"), "2"),
                           "Orzeczenie", "Trudności w czytaniu"),
                   decided(makeRecord("VIOLETTA", stored("WIŚNIEWSKA-ŻAK"), "2014-11-30", "SP 1", "3"), "opinia ",
                           "Gotowość szkolna"),
                   decided(makeRecord("PIOTR", "NOWAK", "2013-01-09", stored("SP 3 w Łodzi"), "4"),
                           "Odroczenie obowiązku szkolnego", "Dysleksja")},
                  "4");
    // Earlier years in the same data folder: two open with this year's password, one has a password of its own.
    writeDatabase(
        w.dataDir() + "2025.dbx", "",
        {decided(makeRecord("PIOTR", "NOWAK", "2013-01-09", stored("SP 3 w Łodzi"), "17"), "Opinia", "Dysleksja"),
         makeRecord("ANNA", "LIS", "2014-06-02", "SP 1", "18")},
        "18");
    writeDatabase(w.dataDir() + "2024.dbx", "",
                  {decided(makeRecord("PIOTR", "NOWAK", "2013-01-09", stored("SP 3 w Łodzi"), "9"), "Opinia",
                           "Gotowość szkolna")},
                  "9");
    writeDatabase(w.dataDir() + "2023.dbx", "sekret", {makeRecord("JAN", "NOWAK", "2010-01-01", "SP 1", "1")}, "1");
    w.useSchools({QStringLiteral("SP 1"), QStringLiteral("SP 3 w Łodzi"), QStringLiteral("Szkoła Podstawowa 12")});
    w.useDatabase("2026.dbx");
    RegisterWindow& form = *w.registerWindow;
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowExposed(&form))
        std::cerr << "the register window was not shown\n";

    // The add page, filled in with the keyboard; the dates typed as people write them.
    typeInto(child<QLineEdit>(form, "Edit1"), QStringLiteral("zofia"));
    typeInto(child<QLineEdit>(form, "Edit2"), QStringLiteral("nowak-kowalska"));
    typeInto(child<QPlainTextEdit>(form, "Memo1"), QStringLiteral("Matka: Anna Nowak, tel. 600 100 200"));
    typeInto(child<QDateEdit>(form, "DateTimePicker1"), QStringLiteral("14.03.2015"));
    choose(child<QComboBox>(form, "ComboBox1"), QStringLiteral("Szkoła Podstawowa 12"));
    typeInto(child<QDateEdit>(form, "DateTimePicker2"), QStringLiteral("16.03.2026"));
    typeInto(child<QLineEdit>(form, "Edit3"), QStringLiteral("iv"));
    typeInto(child<QLineEdit>(form, "Edit15"), QStringLiteral("Trudności w czytaniu"));
    typeInto(child<QLineEdit>(form, "Edit5"), QStringLiteral("5"));
    choose(child<QComboBox>(form, "ComboBox2"), QStringLiteral("Poradnia"));
    typeInto(child<QPlainTextEdit>(form, "Memo2"), QStringLiteral("Rejon 2"));
    typeInto(child<QLineEdit>(form, "Edit6"), QStringLiteral("Pilne"));
    // A character the number box does not take, so its hint shows.
    child<QLineEdit>(form, "Edit5")->setFocus();
    child<QLineEdit>(form, "Edit5")->end(false);
    typeText(child<QLineEdit>(form, "Edit5"), QStringLiteral("a"));
    save(form, out + QStringLiteral("add_page%1.png").arg(suffix));

    // A search by surname: the list says what it shows.
    QTest::mouseClick(child<QToolButton>(form, "SpeedButton4"), Qt::LeftButton);
    typeInto(child<QLineEdit>(form, "Edit10"), QStringLiteral("nowak"));
    QTest::mouseClick(child<QPushButton>(form, "Button10"), Qt::LeftButton);
    save(form, out + QStringLiteral("search_results%1.png").arg(suffix));

    // PIOTR's application opened by Enter on its row, and "o" typed over its decision: the values already used are
    // offered under the box. The list of values is a window of its own, so the screen is taken.
    auto* results = form.listPage().view();
    results->setFocus(Qt::OtherFocusReason);
    results->setCurrentIndex(results->model()->index(1, 0));
    QTest::keyClick(results, Qt::Key_Return);
    auto* decision = child<QLineEdit>(form, "ed18");
    decision->setFocus(Qt::TabFocusReason);
    decision->selectAll();
    QTest::keyClick(form.windowHandle(), 'o');
    QTest::qWait(300);
    const QString offered = out + QStringLiteral("used_values%1.png").arg(suffix);
    // grabWindow takes the window's place as its geometry gives it and maps it to the screen's pixels (a crop of the
    // whole grabbed screen by the geometry takes a quarter of it at QT_SCALE_FACTOR=2).
    const QRect place = form.frameGeometry();
    if (!form.screen()->grabWindow(0, place.x(), place.y(), place.width(), place.height()).save(offered))
        std::cerr << "cannot write " << offered.toStdString() << "\n";
    std::cout << offered.toStdString() << "\n";
    QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
    save(form, out + QStringLiteral("show_page%1.png").arg(suffix));

    // The whole register on the list page, dates as the form shows them, "Odśwież" (F5) beside the output buttons.
    QTest::mouseClick(child<QToolButton>(form, "SpeedButton3"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(form, "ButtonOdswiez"), Qt::LeftButton);
    form.listPage().showRow(2);
    save(form, out + QStringLiteral("list_page%1.png").arg(suffix));

    // Ctrl+F and a few letters: the quick filter shows the rows holding them, without Polish letters typed.
    QTest::keyClick(form.windowHandle(), Qt::Key_F, Qt::ControlModifier);
    typeText(form.listPage().filterBox(), QStringLiteral("nowak lodz"));
    save(form, out + QStringLiteral("list_filter%1.png").arg(suffix));
    QTest::keyClick(form.listPage().filterBox(), Qt::Key_Escape);

    // The same surname searched in every year: a child who came before is found without logging out.
    QTest::mouseClick(child<QToolButton>(form, "SpeedButton4"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(form, "Button11"), Qt::LeftButton);
    typeInto(child<QLineEdit>(form, "Edit10"), QStringLiteral("nowak"));
    auto* allYears = child<QCheckBox>(form, "CheckBoxAllYears");
    QTest::mouseClick(allYears, Qt::LeftButton, {}, QPoint(8, allYears->height() / 2));
    QTest::mouseClick(child<QPushButton>(form, "Button10"), Qt::LeftButton);
    save(form, out + QStringLiteral("all_years_search%1.png").arg(suffix));
    QTest::mouseClick(allYears, Qt::LeftButton, {}, QPoint(8, allYears->height() / 2));

    // Three applications came in since, still without a decision: the waiting view, the oldest past the limit.
    std::vector<baza::RequestRecord> withWaiting = storedRecords(w.databasePath());
    for (const auto& [first, last, received, number] :
         {std::tuple("OLIWIA", "MAZUR", "2026-01-12", "5"), std::tuple("KACPER", "WÓJCIK", "2026-02-03", "6"),
          std::tuple("HANNA", "ZIELIŃSKA", "2026-03-09", "7")}) {
        baza::RecordValues values = baza::recordValues(makeRecord(first, stored(last), "2016-04-04", "SP 1", number));
        values.receivedDate = received;
        withWaiting.push_back(baza::buildRecord(values, number));
    }
    writeDatabase(w.databasePath() + ".nowa", "", withWaiting, "4");
    std::rename((w.databasePath() + ".nowa").c_str(), w.databasePath().c_str());
    QTest::mouseClick(child<QToolButton>(form, "SpeedButton3"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(form, "ButtonCzekajace"), Qt::LeftButton);
    if (auto* waiting = form.findChild<QDialog*>(QStringLiteral("WaitingWindow"))) {
        save(*waiting, out + QStringLiteral("waiting_view%1.png").arg(suffix));
        waiting->reject();
    } else {
        std::cerr << "the waiting view did not open\n";
    }

    // The whole screen: Xvfb has no window manager to maximize, so the window takes the screen's size itself.
    form.setGeometry(form.screen()->availableGeometry());
    QTest::mouseClick(child<QToolButton>(form, "SpeedButton1"), Qt::LeftButton);
    save(form, out + QStringLiteral("maximized%1.png").arg(suffix));

    // Another PC holds the database: the search waits in its window, which is taken with the screen, then stopped.
    baza::File otherPc(w.databasePath(), nullptr);
    if (!otherPc.open(baza::File::Mode::ReadWrite) ||
        otherPc.lock(baza::LockKind::Exclusive, 0) != baza::LockResult::Held)
        std::cerr << "the database could not be held\n";
    QString waitText;
    whenLockWaitShows(&waitText, [&] {
        QTest::qWait(300);
        const QString path = out + QStringLiteral("lock_wait%1.png").arg(suffix);
        if (!form.screen()->grabWindow(0).save(path))
            std::cerr << "cannot write " << path.toStdString() << "\n";
        std::cout << path.toStdString() << "\n";
        otherPc.close();
    });
    QTest::mouseClick(child<QToolButton>(form, "SpeedButton4"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(form, "Button10"), Qt::LeftButton);
    return 0;
}
