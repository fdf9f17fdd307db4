#include "platform/date_picker.h"

#include <QLocale>

namespace platform {

DatePicker::DatePicker(const QString& name, QWidget* parent)
    : QDateEdit(parent)
{
    setObjectName(name);
    setCalendarPopup(true);
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    setMinimumDate(QDate(1900, 1, 1));
}

QString DatePicker::dateText() const
{
    return date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool DatePicker::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

} // namespace platform
