#pragma once

#include <QDateEdit>

namespace platform {

// A date picker in the system's short date format with a drop-down calendar.
class DatePicker : public QDateEdit
{
    Q_OBJECT
public:
    DatePicker(const QString& name, QWidget* parent);
    // "yyyy-mm-dd", as dates are stored.
    QString dateText() const;

protected:
    // Tab leaves the picker as it leaves any other box; the arrow keys move between day, month and year.
    bool focusNextPrevChild(bool next) override;
};

} // namespace platform
