#include "platform/date_picker.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QWheelEvent>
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

// The year of two digits yy nearest to thisYear and not after it: 15 is 2015 and 98 is 1998 in 2026.
int fullYear(int yy, int thisYear)
{
    const int year = thisYear - thisYear % 100 + yy;
    return year > thisYear ? year - 100 : year;
}

} // namespace

QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "yy" (as in en_US or de_DE) would read 07 as 1907.
    format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    return format;
}

DateTexts::DateTexts()
    : m_format(shortDateFormat())
{
}

QString DateTexts::text(const QDate& date) const
{
    return m_locale.toString(date, m_format);
}

QString DateTexts::storedText(const QString& stored) const
{
    // Read by hand: QDate::fromString would parse its format again for every row of a list.
    const auto digits = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = stored[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    if (stored.size() != 10 || stored[4] != QLatin1Char('-') || stored[7] != QLatin1Char('-'))
        return stored;
    const int year = digits(0, 4);
    const QDate date = year > 0 ? QDate(year, digits(5, 2), digits(8, 2)) : QDate();
    return date.isValid() ? text(date) : stored;
}

DatePicker::DatePicker(const QString& name, QWidget* parent)
    : QDateEdit(parent)
{
    setObjectName(name);
    setCalendarPopup(true);
    setDisplayFormat(shortDateFormat());
    setMinimumDate(QDate(1900, 1, 1));
    calendarWidget()->installEventFilter(this);
    lineEdit()->installEventFilter(this);
    // A date chosen in the calendar (or by the mouse wheel) is whole; the date's own changes while the clerk
    // types into an incomplete box, and the ones made here, are not.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (m_incomplete && !m_changingItself)
            unmark();
    });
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

void DatePicker::setToday(std::function<QDate()> today)
{
    m_today = std::move(today);
}

QDate DatePicker::today() const
{
    return m_today ? m_today() : QDate::currentDate();
}

void DatePicker::setDate(QDate date)
{
    unmark();
    const QScopedValueRollback itself(m_changingItself, true);
    QDateEdit::setDate(date);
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
    // Entered by the keyboard on the day (or on the whole typed text of an incomplete box): what is typed now
    // is a date from its start.
    const Qt::FocusReason reason = event->reason();
    m_fromStart = reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
                  reason != Qt::ActiveWindowFocusReason && (m_incomplete || currentSectionIndex() == 0);
}

void DatePicker::focusOutEvent(QFocusEvent* event)
{
    settle();
    QDateEdit::focusOutEvent(event);
}

void DatePicker::mousePressEvent(QMouseEvent* event)
{
    // A click starts the typing afresh, where it points.
    m_typed.clear();
    m_fromStart = false;
    m_movedByItself = false;
    QDateEdit::mousePressEvent(event);
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Shift, as on the way to Shift+Tab, is no typing and ends none.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
        key == Qt::Key_Meta || key == Qt::Key_CapsLock) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (m_incomplete && !m_retyping && !enter && key != Qt::Key_Escape)
        startAfresh();
    const QString text = event->text();
    const bool typing = text.size() == 1 && (text[0].isDigit() || isSeparator(text[0])) &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const QScopedValueRollback itself(m_changingItself, true);
    if (!typing) {
        // Enter takes the date as leaving the box does, before the page's default button sees the key.
        if (enter)
            settle();
        m_typed.clear();
        m_fromStart = false;
        m_movedByItself = false;
        QDateEdit::keyPressEvent(event);
        return;
    }
    m_typed.append(text);
    if (const QDate whole = typedDate(m_typed, false); whole.isValid()) {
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

void DatePicker::settle()
{
    const QString run = std::exchange(m_typed, QString());
    const bool fromStart = std::exchange(m_fromStart, false);
    m_movedByItself = false;
    if (!run.isEmpty()) {
        if (const QDate whole = typedDate(run, true); whole.isValid()) {
            setDate(whole);
            return;
        }
    }
    QString shown = lineEdit()->text();
    int position = lineEdit()->cursorPosition();
    const bool shownWhole = validate(shown, position) == QValidator::Acceptable;
    // A date corrected part by part ("05.06.2", Backspace, "15") may show a two-digit year too; a format that starts
    // with the year would read the day as one.
    if (!shownWhole && !displayFormat().startsWith(QLatin1Char('y'))) {
        if (const QDate whole = typedDate(lineEdit()->text(), true); whole.isValid()) {
            setDate(whole);
            return;
        }
    }
    if (m_incomplete) {
        // Typed into again without making a date: it shows what was typed now, still marked.
        if (m_retyping)
            markIncomplete(run.isEmpty() ? m_incompleteText : run);
        return;
    }
    if (fromStart && !run.isEmpty())
        markIncomplete(run);
    else if (!shownWhole)
        markIncomplete(lineEdit()->text());
}

void DatePicker::markIncomplete(const QString& shown)
{
    const QScopedValueRollback itself(m_changingItself, true);
    if (!m_incomplete)
        m_lastWhole = date();
    m_incomplete = true;
    m_retyping = false;
    m_incompleteText = shown;
    // The box holds its earliest date, which it shows as the text typed.
    QDateEdit::setDate(minimumDate());
    setSpecialValueText(shown);
    QPalette marked = palette();
    marked.setColor(QPalette::Base, QColor(255, 214, 214));
    setPalette(marked);
    setToolTip(QStringLiteral("Niepełna data: wpisz dzień, miesiąc i rok, np. 14.03.2015."));
}

void DatePicker::unmark()
{
    if (!m_incomplete)
        return;
    m_incomplete = false;
    m_retyping = false;
    m_incompleteText.clear();
    const QScopedValueRollback itself(m_changingItself, true);
    setSpecialValueText(QString());
    setPalette(QPalette());
    setToolTip(QString());
}

void DatePicker::startAfresh()
{
    const QScopedValueRollback itself(m_changingItself, true);
    m_retyping = true;
    setSpecialValueText(QString());
    QDateEdit::setDate(m_lastWhole.isValid() ? m_lastWhole : today());
    setCurrentSectionIndex(0);
    setSelectedSection(currentSection());
    m_typed.clear();
    m_fromStart = true;
    m_movedByItself = false;
}

QDate DatePicker::typedDate(const QString& typed, bool twoDigitYears) const
{
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})[-./, ](\\d{1,2})[-./, ](\\d{1,2})$"));
    static const QRegularExpression yearLast(QStringLiteral("^(\\d{1,2})[-./, ](\\d{1,2})[-./, ](\\d{4})$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    static const QRegularExpression shortYearLast(QStringLiteral("^(\\d{1,2})[-./, ](\\d{1,2})[-./, ](\\d{2})$"));
    static const QRegularExpression shortDigitsOnly(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2})$"));
    QDate date;
    if (const QRegularExpressionMatch m = yearFirst.match(typed); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    for (const QRegularExpression* pattern : {&yearLast, &digitsOnly})
        if (const QRegularExpressionMatch m = pattern->match(typed); m.hasMatch())
            date = dayMonthYear(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), displayFormat());
    if (twoDigitYears)
        for (const QRegularExpression* pattern : {&shortYearLast, &shortDigitsOnly})
            if (const QRegularExpressionMatch m = pattern->match(typed); m.hasMatch())
                date = dayMonthYear(m.captured(1).toInt(), m.captured(2).toInt(),
                                    fullYear(m.captured(3).toInt(), today().year()), displayFormat());
    if (!date.isValid() || date < minimumDate() || date > maximumDate())
        return {};
    return date;
}

void DatePicker::wheelEvent(QWheelEvent* event)
{
    // The wheel steps a date; an incomplete box has none to step from.
    if (m_incomplete) {
        event->ignore();
        return;
    }
    QDateEdit::wheelEvent(event);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event)
{
    // A click into the text starts the typing afresh, where it points.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        m_typed.clear();
        m_fromStart = false;
        m_movedByItself = false;
    }
    // The calendar is set to the box's date each time it opens; only then can it be turned to another page.
    if (watched == calendarWidget() && event->type() == QEvent::Show) {
        if (m_incomplete && m_lastWhole.isValid()) {
            calendarWidget()->setCurrentPage(m_lastWhole.year(), m_lastWhole.month());
        } else if (m_emptyDate.isValid() && date() == m_emptyDate) {
            const QDate page = QDate::currentDate().addYears(-m_yearsBack);
            calendarWidget()->setCurrentPage(page.year(), page.month());
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace platform
