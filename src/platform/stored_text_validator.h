#pragma once

#include <QValidator>

namespace platform {

// Drops what Windows-1250 cannot hold and control characters, and upper-cases when asked, as text is typed,
// pasted or set by the program, so the change handler only ever sees the converted text.
class StoredTextValidator : public QValidator
{
public:
    StoredTextValidator(bool upperCase, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    bool m_upperCase;
};

} // namespace platform
