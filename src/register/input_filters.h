// The character filters of the register window's single-line boxes. Each keeps only the characters of its
// set, defined on Windows-1250 bytes, and leaves the caret between the same kept characters.
#pragma once

class QLineEdit;
class QString;

// True when the filter dropped a character.
using Filter = bool (*)(QLineEdit* box);

// The capitals A-Z, the nine Polish capitals, the hyphen, the space and the apostrophe (VIOLETTA,
// WIŚNIEWSKA-ŻAK, KOWALSKA NOWAK, O'CONNOR); a space or an apostrophe only right after a letter.
bool filterName(QLineEdit* box);
// The name letters and the asterisk, which counts as a letter.
bool filterSearchName(QLineEdit* box);
// The digits, the hyphen, I and V: every class, 1 to 8 or I to VI, fits in two characters.
bool filterClass(QLineEdit* box);
bool filterDigits(QLineEdit* box);
// The digits and the asterisk.
bool filterSearchNumber(QLineEdit* box);

// A name as it is stored and searched: without the space that ends it while the next part is still to be typed.
QString nameText(const QString& text);

// The line that tells the clerk which characters the filter's box takes.
QString filterHint(Filter filter);

// Runs the filter on the box whenever its text changes, by the user or by the program. A character that the
// user typed or pasted and the filter dropped shows a hint beside the box until the next accepted key.
void bindFilter(QLineEdit* box, Filter filter);
