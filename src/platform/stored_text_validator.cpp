#include "platform/stored_text_validator.h"

#include <algorithm>

#include "platform/text_codec.h"

namespace platform {

StoredTextValidator::StoredTextValidator(bool upperCase, QObject* parent)
    : QValidator(parent)
    , m_upperCase(upperCase)
{
}

QValidator::State StoredTextValidator::validate(QString& input, int& pos) const
{
    QString result;
    result.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        QChar c = input[i];
        if (m_upperCase)
            c = c.toUpper();
        if (c.unicode() >= 32 && isStorable(c))
            result.append(c);
        else if (i < pos)
            --newPos;
    }
    input = result;
    pos = std::clamp(newPos, 0, static_cast<int>(result.size()));
    return Acceptable;
}

} // namespace platform
