/*
 * A plain text box whose limit counts a line break as the two characters it is stored as. Inserted
 * text reaches enforce through contentsChange and is trimmed in place, after which edited tells
 * whether the limit cut it. setStoredText takes the same path but emits no edited.
 */
#include "platform/memo_box.h"

#include <QFocusEvent>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "platform/text_codec.h"

namespace platform {

MemoBox::MemoBox(const QString& name, int maxStored, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_maxStored(maxStored)
{
    setObjectName(name);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        // The replacement enforce makes raises contentsChange again; without this return edited
        // would go out a second time, with false.
        if (m_enforcing)
            return;
        const bool cut = enforce(position, added);
        if (!m_storedText)
            emit edited(cut);
    });
}

QString MemoBox::storedText() const
{
    return toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void MemoBox::setStoredText(const QString& text)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // What was stored is shown as it was stored, control characters too; the filter is for typing and pasting.
    const QScopedValueRollback stored(m_storedText, true);
    setPlainText(plain);
    moveCursor(QTextCursor::Start);
}

void MemoBox::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        selectAll();
}

// Removes from what was just inserted the characters that cannot be stored, then as much of its end as
// the limit needs; what stood before stays as it was.
bool MemoBox::enforce(int position, int added)
{
    if (m_enforcing || added <= 0)
        return false;
    const QScopedValueRollback enforcing(m_enforcing, true);
    QTextCursor cursor(document());
    cursor.setPosition(position);
    // The reported length may count the final paragraph mark, past the last position a cursor can
    // take.
    cursor.setPosition(std::min(position + added, document()->characterCount() - 1), QTextCursor::KeepAnchor);
    const QString inserted = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QString kept;
    for (const QChar c : inserted)
        if (c == QLatin1Char('\n') || ((m_storedText || c.unicode() >= 32) && isStorable(c)))
            kept.append(c);
    const QString all = toPlainText();
    const int before = static_cast<int>(all.size() - inserted.size());
    // With a limit of 10, "ab\ncd" already there takes 6 and leaves room for 4, so an inserted
    // "x\nyz", which costs 5, becomes "x\ny".
    const int restStored = before + static_cast<int>(all.count(QLatin1Char('\n')) - inserted.count(QLatin1Char('\n')));
    int room = m_maxStored - restStored;
    QString fitting;
    for (const QChar c : kept) {
        const int cost = c == QLatin1Char('\n') ? 2 : 1;
        // Stops at the first character that does not fit, so nothing after a dropped line break
        // slips in.
        if (cost > room)
            break;
        room -= cost;
        fitting.append(c);
    }
    if (fitting != inserted) {
        cursor.insertText(fitting);
        setTextCursor(cursor);
    }
    // Compared with kept, not inserted: characters dropped because they cannot be stored are no
    // cut by the limit.
    return fitting.size() < kept.size();
}

} // namespace platform
