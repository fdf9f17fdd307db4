// A short line under a box that says what it takes: the characters of a filtered box, or its limit when a key or
// a paste did not fit. Not a box that has to be closed.
#pragma once

#include <QLabel>

namespace platform {
class ChoiceBox;
class EditBox;
class MemoBox;
} // namespace platform

class FilterHint : public QLabel
{
    Q_OBJECT
public:
    // The box's hint, made the first time it is asked for: named after the box with "Hint" appended, a child of
    // the box's window once shown.
    static FilterHint* of(QWidget* box);
    void showBesideBox(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FilterHint(QWidget* box);

    QWidget* m_box;
};

// The line of a box that takes at most limit characters ("Najwyżej 20 znaków").
QString limitHint(int limit, bool lineBreaksCountTwice = false);

// What a box takes, as a screen reader says it when the box is entered: its limit, capitals, the characters its
// filter keeps ("Najwyżej 20 znaków, wielkie litery. Tylko litery, …"). Made again by each of the bindings below,
// so that it says what they enforce.
void describeLimits(QWidget* box);
// The box's description says the characters that its filter keeps as well.
void describeFilter(QWidget* box, const QString& filterLine);

// A key refused because the box is full, or a paste cut to its limit, shows the limit under the box until the next
// key it takes.
void bindLimitHint(platform::EditBox* box);
void bindLimitHint(platform::MemoBox* box);

// What is typed into the school box to find a school shows under the box until the search ends, and so does a key
// that would find no school.
void bindSchoolSearchHint(platform::ChoiceBox* box);
