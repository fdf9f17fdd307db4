#pragma once

#include <QDateEdit>

namespace platform {

// A date picker in the system's short date format, always with a four-digit year, and a calendar. A date may
// be typed as people write it: "14.03.2015", "14032015", "14/03/2015" or "2015-03-14"; a separator moves to
// the next part of the date, never out of the box.
class DatePicker : public QDateEdit
{
    Q_OBJECT
public:
    DatePicker(const QString& name, QWidget* parent);
    // "yyyy-mm-dd", as dates are stored.
    QString dateText() const;
    // While the box holds emptyDate, the calendar opens yearsBack years before today instead of on it.
    void setEmptyDate(const QDate& emptyDate, int yearsBack);

protected:
    // Tab leaves the picker as it leaves any other box; the arrow keys move between day, month and year.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The date that the characters typed in a row make, when they make a whole one.
    QDate typedDate() const;
    void nextSection();

    // What was typed since the box took the focus or since the last key that was not a digit or a separator.
    QString m_typed;
    bool m_movedByItself = false;
    QDate m_emptyDate;
    int m_yearsBack = 0;
};

// The system's short date format with the year always in four digits.
QString shortDateFormat();

} // namespace platform
