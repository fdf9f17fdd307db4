#pragma once

#include <QLineEdit>

namespace platform {

class StoredTextValidator;

// A single-line edit box over stored text.
class EditBox : public QLineEdit
{
    Q_OBJECT
public:
    EditBox(const QString& name, int maxLength, bool upperCase, QWidget* parent);
    // Shows a stored text as it is stored, from its start.
    void setStoredText(const QString& text);

private:
    StoredTextValidator* m_validator;
};

} // namespace platform
