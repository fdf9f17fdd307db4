#include "platform/date_picker.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <utility>

namespace platform {

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char(',') ||
           c == QLatin1Char(' ');
}

// Whether the month comes before the day in the format, as in "M/d/yyyy".
bool monthFirst(const QString& format)
{
    return format.indexOf(QLatin1Char('M')) < format.indexOf(QLatin1Char('d'));
}

// Day and month in the format's order; when that is no date, the other order (a 14 cannot be a month).
QDate dayMonthYear(int first, int second, int year, const QString& format)
{
    const QDate asFormat = monthFirst(format) ? QDate(year, first, second) : QDate(year, second, first);
    if (asFormat.isValid())
        return asFormat;
    return monthFirst(format) ? QDate(year, second, first) : QDate(year, first, second);
}

} // namespace

QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "yy" (as in en_US or de_DE) would read 07 as 1907.
    format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    return format;
}

DatePicker::DatePicker(const QString& name, QWidget* parent)
    : QDateEdit(parent)
{
    setObjectName(name);
    setCalendarPopup(true);
    setDisplayFormat(shortDateFormat());
    setMinimumDate(QDate(1900, 1, 1));
    calendarWidget()->installEventFilter(this);
}

QString DatePicker::dateText() const
{
    return date().toString(QStringLiteral("yyyy-MM-dd"));
}

void DatePicker::setEmptyDate(const QDate& emptyDate, int yearsBack)
{
    m_emptyDate = emptyDate;
    m_yearsBack = yearsBack;
}

bool DatePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

void DatePicker::focusInEvent(QFocusEvent* event)
{
    m_typed.clear();
    m_movedByItself = false;
    QDateEdit::focusInEvent(event);
}

void DatePicker::mousePressEvent(QMouseEvent* event)
{
    // A click starts the typing afresh, where it points.
    m_typed.clear();
    m_movedByItself = false;
    QDateEdit::mousePressEvent(event);
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool typing = text.size() == 1 && (text[0].isDigit() || isSeparator(text[0])) &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!typing) {
        m_typed.clear();
        m_movedByItself = false;
        QDateEdit::keyPressEvent(event);
        return;
    }
    m_typed.append(text);
    if (const QDate whole = typedDate(); whole.isValid() && whole >= minimumDate() && whole <= maximumDate()) {
        setDate(whole);
        setSelectedSection(sectionAt(sectionCount() - 1));
        return;
    }
    if (isSeparator(text[0])) {
        // A section that moved on by itself when it was full has already taken this separator.
        if (!std::exchange(m_movedByItself, false))
            nextSection();
        return;
    }
    const int section = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    m_movedByItself = currentSectionIndex() != section;
}

void DatePicker::nextSection()
{
    const int next = currentSectionIndex() + 1;
    if (next < sectionCount()) {
        setCurrentSectionIndex(next);
        setSelectedSection(currentSection());
    }
}

QDate DatePicker::typedDate() const
{
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})[-./, ](\\d{1,2})[-./, ](\\d{1,2})$"));
    static const QRegularExpression yearLast(QStringLiteral("^(\\d{1,2})[-./, ](\\d{1,2})[-./, ](\\d{4})$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    if (const QRegularExpressionMatch m = yearFirst.match(m_typed); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    for (const QRegularExpression* pattern : {&yearLast, &digitsOnly})
        if (const QRegularExpressionMatch m = pattern->match(m_typed); m.hasMatch())
            return dayMonthYear(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), displayFormat());
    return {};
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event)
{
    // The calendar is set to the box's date each time it opens; only then can it be turned to another page.
    if (watched == calendarWidget() && event->type() == QEvent::Show && m_emptyDate.isValid() &&
        date() == m_emptyDate) {
        const QDate page = QDate::currentDate().addYears(-m_yearsBack);
        calendarWidget()->setCurrentPage(page.year(), page.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace platform
