#pragma once

#include <QLineEdit>

namespace platform {

// A single-line edit box over stored text.
class EditBox : public QLineEdit
{
    Q_OBJECT
public:
    EditBox(const QString& name, int maxLength, bool upperCase, QWidget* parent);
};

} // namespace platform
