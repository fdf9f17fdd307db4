#pragma once

#include <QDateEdit>
#include <QLocale>
#include <functional>

namespace platform {

// A date picker in the system's short date format, always with a four-digit year, and a calendar. A date may
// be typed as people write it: "14.03.2015", "14032015", "14/03/2015" or "2015-03-14"; a separator moves to
// the next part of the date, never out of the box. A year of two digits ("5.6.15", "050615") is read as the
// nearest such year not after today's and shown in four digits when the box is left or Enter is pressed.
//
// A date is taken only when it is whole. Typing that makes none (the box entered by the keyboard and "5.6."
// typed, or a part left half-written) leaves the box incomplete: it shows what was typed, marked, and holds
// no date until a whole one is typed, chosen in the calendar or set.
class DatePicker : public QDateEdit
{
    Q_OBJECT
public:
    DatePicker(const QString& name, QWidget* parent);
    // "yyyy-mm-dd", as dates are stored.
    QString dateText() const;
    // While the box holds emptyDate, the calendar opens yearsBack years before today instead of on it.
    void setEmptyDate(const QDate& emptyDate, int yearsBack);
    // Where today's date comes from, for the century of a two-digit year; the system's date without it.
    void setToday(std::function<QDate()> today);
    // Sets a whole date; an incomplete box is whole again. (Hides QDateEdit::setDate, which keeps the mark.)
    void setDate(QDate date);
    // Reads what was typed since the box was entered, as leaving the box does: a whole date is taken, anything
    // else leaves the box incomplete.
    void settle();
    // False while the box is incomplete: its date() is then no date the clerk typed.
    bool isWhole() const { return !m_incomplete; }

protected:
    // Tab leaves the picker as it leaves any other box; the arrow keys move between day, month and year.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The date that the characters typed in a row make, when they make a whole one; a two-digit year only
    // when twoDigitYears (while the clerk types, "20" may still become 2015).
    QDate typedDate(const QString& typed, bool twoDigitYears) const;
    QDate today() const;
    void nextSection();
    // The box shows shown, marked, instead of a date.
    void markIncomplete(const QString& shown);
    void unmark();
    // The clerk starts to type into an incomplete box: the parts of a date come back, the day first, for the
    // typing to replace them; the box stays incomplete until the typing makes a whole date.
    void startAfresh();

    // What was typed since the box took the focus or since the last key that was not a digit or a separator.
    QString m_typed;
    // Nothing but digits and separators has been typed since the box was entered by the keyboard (or typing
    // started afresh in an incomplete box): m_typed is meant as a whole date.
    bool m_fromStart = false;
    bool m_movedByItself = false;
    QDate m_emptyDate;
    int m_yearsBack = 0;
    std::function<QDate()> m_today;
    bool m_incomplete = false;
    // While incomplete: what the box shows, and whether the clerk is typing into it again.
    QString m_incompleteText;
    bool m_retyping = false;
    // Set while the picker changes its own date, which leaves an incomplete box incomplete.
    bool m_changingItself = false;
    // The last whole date, from which the parts come back when an incomplete box is typed into again.
    QDate m_lastWhole;
};

// The system's short date format with the year always in four digits.
QString shortDateFormat();

// Dates written as the date pickers show them (shortDateFormat), for the list and the printouts. The locale and its
// format are taken once, when made: whoever writes many dates keeps one.
class DateTexts
{
public:
    DateTexts();
    QString text(const QDate& date) const;
    // A date stored as "yyyy-mm-dd"; a stored text that is no such date is shown as it is stored.
    QString storedText(const QString& stored) const;

private:
    QLocale m_locale;
    QString m_format;
};

} // namespace platform
