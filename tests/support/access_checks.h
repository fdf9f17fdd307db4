// What the keyboard and a screen reader find in a window as it is shown now: the Alt letters of its controls, and
// the controls that a screen reader could not name. Each check goes over every control shown, whoever added it.
#pragma once

#include <QKeySequence>
#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace testing_support {

// "letter: control, control" for each Alt letter that more than one control shown takes (buttons, labels that lead
// to a box, tabs).
std::vector<std::string> repeatedAltLetters(const QWidget& window);
// The buttons shown that the keyboard reaches but no Alt letter presses.
std::vector<std::string> buttonsWithoutAltLetter(const QWidget& window);
// The controls shown that take the focus but have no name for a screen reader, as Qt's accessibility interfaces
// give it.
std::vector<std::string> unnamedControls(const QWidget& window);

// What a screen reader is told of the control: its accessible name (for a drop-down, the name of the label that it is
// labelled by) and its description.
QString spokenName(QWidget* control);
QString spokenDescription(QWidget* control);

// The key goes to the widget that has the keyboard, as a clerk's key press does.
void pressKey(const QKeySequence& key);
// Tab until the control named name has the keyboard; fails after a round of the window.
void tabTo(const char* name);
// An Alt letter presses its button after the button's short press animation.
void pressAlt(char letter);

} // namespace testing_support
