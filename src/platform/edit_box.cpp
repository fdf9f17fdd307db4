#include "platform/edit_box.h"

#include "platform/stored_text_validator.h"

namespace platform {

EditBox::EditBox(const QString& name, int maxLength, bool upperCase, QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(name);
    setMaxLength(maxLength);
    setValidator(new StoredTextValidator(upperCase, this));
}

} // namespace platform
