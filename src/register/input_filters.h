// The character filters of the register window's single-line boxes. Each keeps only the characters of its
// set, defined on Windows-1250 bytes, and leaves the caret between the same kept characters.
#pragma once

class QLineEdit;

using Filter = void (*)(QLineEdit* box);

// The capitals A-U and W-Z and the nine Polish capitals.
void filterName(QLineEdit* box);
// The name letters and the asterisk.
void filterSearchName(QLineEdit* box);
// The hyphen, I and V.
void filterClass(QLineEdit* box);
void filterDigits(QLineEdit* box);
// The digits and the asterisk.
void filterSearchNumber(QLineEdit* box);

// Runs the filter on the box whenever its text changes, by the user or by the program.
void bindFilter(QLineEdit* box, Filter filter);
