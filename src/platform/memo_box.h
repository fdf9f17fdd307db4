#pragma once

#include <QPlainTextEdit>

namespace platform {

// A multi-line box whose limit counts a line break as two characters, as it is stored (CR LF).
class MemoBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    MemoBox(const QString& name, int maxStored, QWidget* parent);
    // The text with CR LF line breaks, as stored.
    QString storedText() const;
    // Shows a stored text as it is stored, from its start.
    void setStoredText(const QString& text);
    int maxStored() const { return m_maxStored; }

signals:
    // The clerk changed the text; cut is true when what was typed or pasted did not fit whole.
    void edited(bool cut);

protected:
    // Entered by Tab, the text is selected as in a one-line box, so what is typed replaces it.
    void focusInEvent(QFocusEvent* event) override;

private:
    // True when the limit cut what was inserted.
    bool enforce(int position, int added);

    int m_maxStored;
    bool m_enforcing = false;
    bool m_storedText = false;
};

} // namespace platform
