/*
 * Drives the register window through controls looked up by name. The overloads that take a name
 * find the control and pass it on, and the typing and choosing ones make the window active first,
 * so that the keys reach it. What was saved is read back from the database file, independently of
 * what the window shows.
 */
#include "support/register_window_test.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "platform/controls.h"
#include "register/list_page.h"

namespace testing_support {

RegisterWindowTest::RegisterWindowTest()
{
    // Shown before it is activated, so each test starts with the window up and ready for keys.
    w.registerWindow->show();
    activate();
}

QLineEdit* RegisterWindowTest::edit(const char* name) const
{
    return control<QLineEdit>(name);
}

QPlainTextEdit* RegisterWindowTest::memo(const char* name) const
{
    return control<QPlainTextEdit>(name);
}

QComboBox* RegisterWindowTest::combo(const char* name) const
{
    return control<QComboBox>(name);
}

platform::DatePicker* RegisterWindowTest::picker(const char* name) const
{
    return control<platform::DatePicker>(name);
}

QPushButton* RegisterWindowTest::button(const char* name) const
{
    return control<QPushButton>(name);
}

ListPage& RegisterWindowTest::list() const
{
    return w.registerWindow->listPage();
}

platform::ReportView* RegisterWindowTest::view() const
{
    return list().view();
}

void RegisterWindowTest::activate() const
{
    // The namespace has to be written out here and in the functions below: the member of the same
    // name hides the free function.
    testing_support::activate(*w.registerWindow);
}

void RegisterWindowTest::click(const char* name) const
{
    testing_support::click(*w.registerWindow, name);
}

void RegisterWindowTest::clickSideButton(int number) const
{
    // The number is part of the object name: 3 clicks SpeedButton3.
    QTest::mouseClick(w.registerWindow->findChild<QToolButton*>(QStringLiteral("SpeedButton%1").arg(number)),
                      Qt::LeftButton);
}

void RegisterWindowTest::clickTab(int index) const
{
    QTabBar* bar = control<QTabWidget>("PageControl1")->tabBar();
    // A tab is not a widget of its own, so the click goes to the bar, at the middle of the tab's
    // rectangle.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

void RegisterWindowTest::retype(const char* name, const QString& text) const
{
    retype(edit(name), text);
}

void RegisterWindowTest::retype(QLineEdit* box, const QString& text) const
{
    // Comes before the typing, since another window may have been active since the last step.
    activate();
    testing_support::retype(box, text);
}

void RegisterWindowTest::retype(QPlainTextEdit* box, const QString& text) const
{
    activate();
    testing_support::retype(box, text);
}

void RegisterWindowTest::retypeMemo(const char* name, const QString& text) const
{
    retype(memo(name), text);
}

void RegisterWindowTest::choose(const char* name, const QString& entry) const
{
    choose(combo(name), entry);
}

void RegisterWindowTest::choose(QComboBox* box, const QString& entry) const
{
    activate();
    testing_support::choose(box, entry);
}

void RegisterWindowTest::typeDate(const char* name, const QDate& date) const
{
    activate();
    testing_support::typeDate(picker(name), date);
}

void RegisterWindowTest::setDate(const char* name, const QDate& date) const
{
    // Sets the value directly without any key events, so the window is not activated first.
    picker(name)->setDate(date);
}

void RegisterWindowTest::closeFormErrors() const
{
    testing_support::closeFormErrors(*w.formErrors, *w.registerWindow);
}

void RegisterWindowTest::clickRow(int row) const
{
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
    // view. The row has to be scrolled into view for the click to reach it.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                      view()->visualRect(list().model()->index(row, 1)).center());
}

void RegisterWindowTest::doubleClickRow(int row) const
{
    doubleClickAt(view()->visualRect(list().model()->index(row, 1)).center());
}

void RegisterWindowTest::doubleClickAt(const QPoint& inViewport) const
{
    activate();
    // Through the window system, as a real double click comes: press, release, press, double click, release.
    QWidget* window = w.registerWindow.get();
    // The event goes to the top window's handle, so the point is turned from viewport into window
    // coordinates. The handle exists because the constructor has shown the window.
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, view()->viewport()->mapTo(window, inViewport));
}

QStringList RegisterWindowTest::column(int c) const
{
    QStringList texts;
    // Read from the model and not the screen, so rows scrolled out of view are included; c has to
    // be a valid column.
    for (int r = 0; r < list().rowCount(); ++r)
        texts.append(list().model()->row(r)[static_cast<std::size_t>(c)]);
    return texts;
}

std::vector<baza::RequestRecord> RegisterWindowTest::storedRecords() const
{
    return testing_support::storedRecords(databasePath());
}

std::vector<baza::RecordValues> RegisterWindowTest::storedValues() const
{
    return testing_support::storedValues(databasePath());
}

} // namespace testing_support
