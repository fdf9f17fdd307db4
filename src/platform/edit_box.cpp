#include "platform/edit_box.h"

#include "platform/stored_text_validator.h"

namespace platform {

EditBox::EditBox(const QString& name, int maxLength, bool upperCase, QWidget* parent)
    : QLineEdit(parent)
    , m_validator(new StoredTextValidator(upperCase, this))
{
    setObjectName(name);
    setMaxLength(maxLength);
    setValidator(m_validator);
}

void EditBox::setStoredText(const QString& text)
{
    m_validator->expect(text);
    setText(text);
    // A long text shows its beginning, not its end.
    setCursorPosition(0);
}

} // namespace platform
