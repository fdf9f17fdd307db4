#pragma once

#include <QValidator>

namespace platform {

// Drops what Windows-1250 cannot hold, and upper-cases when asked, as text is typed, pasted or set by the
// program, so the change handler only ever sees the converted text. Control characters are dropped only where
// the text changed since the last text accepted: one typed or pasted is dropped, one that the program put into
// the box (a tab in a stored remark) stays.
class StoredTextValidator : public QValidator
{
public:
    StoredTextValidator(bool upperCase, QObject* parent);
    State validate(QString& input, int& pos) const override;
    // The program is about to set text: its control characters are kept.
    void expect(const QString& text) { m_accepted = text; }
    bool upperCase() const { return m_upperCase; }

private:
    bool m_upperCase;
    mutable QString m_accepted;
};

} // namespace platform
