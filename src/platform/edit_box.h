#pragma once

#include <QLineEdit>
#include <functional>

namespace platform {

class StoredTextValidator;

// A single-line edit box over stored text. It takes no more than its limit, and says so when a key or a paste
// did not fit.
class EditBox : public QLineEdit
{
    Q_OBJECT
public:
    EditBox(const QString& name, int maxLength, bool upperCase, QWidget* parent);
    // Shows a stored text as it is stored, from its start.
    void setStoredText(const QString& text);
    // The text as the clerk meant it: with what the limit kept out of it, while the box still holds what was left.
    QString intendedText() const;
    // Whether what is typed becomes capitals.
    bool upperCase() const;

signals:
    // A key was refused because the box is full, or a paste was cut to the limit.
    void limitReached();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Runs insert, which puts text at the caret as far as the limit lets it, and notes what did not fit.
    void insertWatched(const QString& text, const std::function<void()>& insert);
    void pasteWatched();

    StoredTextValidator* m_validator;
    // What the limit kept out, where it belongs in the text, and the text it belongs to.
    QString m_overflow;
    qsizetype m_overflowAt = 0;
    QString m_cutText;
};

} // namespace platform
