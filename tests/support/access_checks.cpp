/*
 * Inspects the controls visible in a window for keyboard and screen reader use, and drives the
 * keyboard as a user would. The checks gather controls through one visibility filter and return
 * descriptions of the offenders, so an empty list means that nothing was found. The key helpers
 * send each press to the focused widget and report trouble as test failures, which end the helper
 * but not the calling test.
 */
#include "support/access_checks.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace testing_support {

namespace {

// Builds the text that a failed check prints, such as okButton "&OK". A control without an object
// name is given by its class and its parent's name, which is usually enough to find it.
std::string describe(const QObject* control, const QString& caption)
{
    const auto named = [](const QObject* object) {
        return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                              : object->objectName();
    };
    QString where = named(control);
    if (control->objectName().isEmpty() && control->parent())
        where += QStringLiteral(" in ") + named(control->parent());
    return where.toStdString() + " \"" + caption.toStdString() + "\"";
}

// The letter that Alt presses with key, or none.
QChar altLetter(const QKeySequence& key)
{
    // key[0] below needs at least one combination in the sequence.
    if (key.isEmpty())
        return {};
    const QKeyCombination combination = key[0];
    // Alt must be the only modifier: Alt+Shift+Z does not count as the letter Z.
    if (combination.keyboardModifiers() != Qt::AltModifier)
        return {};
    const int code = static_cast<int>(combination.key());
    // Qt's codes for these keys equal the character codes, so Key_Z (0x5A) becomes 'Z' directly.
    // Letters outside A to Z and 0 to 9 give none.
    if ((code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9))
        return QChar(code);
    return {};
}

// Qt's own small buttons inside its controls (a tab bar's scroll arrows, a table's corner) take no focus.
bool reachedByKeyboard(const QWidget* control)
{
    return control->focusPolicy() != Qt::NoFocus;
}

// The search goes through all levels below the window, including dialogs it owns; comparing
// window() leaves those out. Controls on a hidden tab page are not visible either, so two pages
// may use the same letter.
template <typename T> std::vector<T*> shownControls(const QWidget& window)
{
    std::vector<T*> shown;
    for (T* control : window.findChildren<T*>())
        if (control->isVisible() && control->window() == &window)
            shown.push_back(control);
    return shown;
}

} // namespace

std::vector<std::string> repeatedAltLetters(const QWidget& window)
{
    // Buttons, labels and tabs share one map, so a clash between different kinds is found as well.
    // The map also puts the result in letter order.
    std::map<QChar, std::vector<std::string>> takers;
    for (const QAbstractButton* button : shownControls<QAbstractButton>(window))
        if (const QChar letter = altLetter(button->shortcut()); !letter.isNull())
            takers[letter].push_back(describe(button, button->text()));
    // A label's letter moves the focus to its buddy; without a buddy it does nothing and is not
    // counted.
    for (const QLabel* label : shownControls<QLabel>(window))
        if (const QChar letter = altLetter(QKeySequence::mnemonic(label->text())); label->buddy() && !letter.isNull())
            takers[letter].push_back(describe(label, label->text()));
    for (const QTabBar* tabs : shownControls<QTabBar>(window))
        for (int i = 0; i < tabs->count(); ++i)
            if (const QChar letter = altLetter(QKeySequence::mnemonic(tabs->tabText(i))); !letter.isNull())
                takers[letter].push_back(describe(tabs, tabs->tabText(i)));
    std::vector<std::string> repeated;
    for (const auto& [letter, controls] : takers) {
        if (controls.size() < 2)
            continue;
        std::string line = QString(letter).toStdString() + ":";
        for (const std::string& control : controls)
            line += " " + control;
        repeated.push_back(line);
    }
    return repeated;
}

std::vector<std::string> buttonsWithoutAltLetter(const QWidget& window)
{
    std::vector<std::string> without;
    // shortcut() covers both a letter marked in the button's text and a shortcut set separately.
    for (const QAbstractButton* button : shownControls<QAbstractButton>(window))
        if (reachedByKeyboard(button) && altLetter(button->shortcut()).isNull())
            without.push_back(describe(button, button->text()));
    return without;
}

std::vector<std::string> unnamedControls(const QWidget& window)
{
    std::vector<std::string> unnamed;
    for (QWidget* control : shownControls<QWidget>(window)) {
        // A disabled control cannot take the focus, so its missing name is not reported while it
        // stays disabled.
        if (!reachedByKeyboard(control) || !control->isEnabled())
            continue;
        // The line edit inside a date box or an editable drop-down is read as part of its control.
        const QWidget* parent = control->parentWidget();
        if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent))
            continue;
        // A name made only of spaces counts as missing.
        if (spokenName(control).trimmed().isEmpty())
            unnamed.push_back(describe(control, QString()));
    }
    return unnamed;
}

QString spokenName(QWidget* control)
{
    // Qt keeps the interface in its own cache, so it must not be deleted here.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
    if (!reader)
        return {};
    // On Linux Qt gives a drop-down the entry chosen as its name: the reader names the box by the label that it is
    // labelled by, then reads the entry.
    if (!qobject_cast<QComboBox*>(control))
        return reader->text(QAccessible::Name);
    // The first label with a non-empty name wins. A drop-down without one yields an empty name,
    // which unnamedControls then reports even if an entry is chosen.
    for (const auto& [label, relation] : reader->relations(QAccessible::Label))
        if (const QString caption = label->text(QAccessible::Name); !caption.isEmpty())
            return caption;
    return {};
}

QString spokenDescription(QWidget* control)
{
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
    return reader ? reader->text(QAccessible::Description) : QString();
}

void pressKey(const QKeySequence& key)
{
    ASSERT_FALSE(key.isEmpty());
    QWidget* target = QApplication::focusWidget();
    // With no widget focused, the active window gets the key, so its shortcuts still work.
    if (!target)
        target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "no window has the keyboard for " << key.toString().toStdString();
    // Only the first combination of a sequence is sent.
    const QKeyCombination combination = key[0];
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

void tabTo(const char* name)
{
    const QString wanted = QString::fromLatin1(name);
    // The focus is checked before each press, so a control that already has it costs no Tab. The
    // limit ends the search when the focus goes round without meeting the name.
    for (int i = 0; i < 60; ++i) {
        const QWidget* focused = QApplication::focusWidget();
        if (focused && focused->objectName() == wanted)
            return;
        pressKey(QKeySequence(Qt::Key_Tab));
    }
    const QWidget* focused = QApplication::focusWidget();
    FAIL() << "Tab does not reach " << name << "; the keyboard is at "
           << (focused ? focused->objectName().toStdString() : std::string("nothing"));
}

void pressAlt(char letter)
{
    // Key codes for letters are those of the capitals: 'z' becomes 'Z', which is Qt::Key_Z.
    pressKey(QKeySequence(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(QChar::toUpper(letter)))));
    // A button pressed by its letter shows itself pressed for a moment before it is clicked.
    QTest::qWait(150);
}

} // namespace testing_support
