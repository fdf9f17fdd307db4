// What the keyboard and a screen reader reach, in one place: keys that press buttons and name themselves in the
// buttons' tooltips, controls named after their labels, and windows that a screen reader reads out when they show.
#pragma once

#include <QKeySequence>
#include <QString>

class QAbstractButton;
class QShortcut;
class QWidget;

namespace platform {

// A caption as a screen reader reads it: without the "&" that marks its Alt letter, the colon that ends a label
// and the spaces around them ("&Imię : " is read "Imię").
QString spokenCaption(const QString& caption);
// The caption with its Alt letter marked: "&" before the first occurrence of letter, whatever its case.
QString withMnemonic(const QString& caption, QChar letter);
// What a tooltip says of something that a key does too: "Zapisz (Ctrl+S)".
QString withKey(const QString& what, const QKeySequence& key);

// Pressing key anywhere in the button's window presses the button, while the button is shown and enabled. The
// button's tooltip names the key, after what (the button's caption when empty).
QShortcut* bindKey(QAbstractButton* button, const QKeySequence& key, const QString& what = QString());

// Every control under root that a label is the buddy of, and that has no accessible name yet, is named after its
// label, as the screen reader reads the label; so is the label.
void nameAfterLabels(QWidget* root);

// Tells a screen reader that widget shows something to be read at once: name and text become its accessible name
// and description, and an alert is raised where the platform has a screen reader bridge.
void announce(QWidget* widget, const QString& name, const QString& text);

} // namespace platform
