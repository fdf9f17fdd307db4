#include "platform/edit_box.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <functional>

#include "platform/stored_text_validator.h"
#include "platform/text_codec.h"

namespace platform {

namespace {

// The characters of text that the box keeps: control characters and what Windows-1250 cannot hold never count.
QString kept(QStringView text)
{
    QString result;
    for (const QChar c : text)
        if (c.unicode() >= 32 && isStorable(c))
            result.append(c);
    return result;
}

} // namespace

EditBox::EditBox(const QString& name, int maxLength, bool upperCase, QWidget* parent)
    : QLineEdit(parent)
    , m_validator(new StoredTextValidator(upperCase, this))
{
    setObjectName(name);
    setMaxLength(maxLength);
    setValidator(m_validator);
    // What the limit kept out belongs to the text it was cut from, and to no other.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
        if (now != m_cutText)
            m_overflow.clear();
    });
}

void EditBox::setStoredText(const QString& text)
{
    m_validator->expect(text);
    setText(text);
    // A long text shows its beginning, not its end.
    setCursorPosition(0);
}

QString EditBox::intendedText() const
{
    const QString now = text();
    if (m_overflow.isEmpty() || now != m_cutText)
        return now;
    return now.left(m_overflowAt) + m_overflow + now.mid(m_overflowAt);
}

bool EditBox::upperCase() const
{
    return m_validator->upperCase();
}

void EditBox::insertWatched(const QString& inserted, const std::function<void()>& insert)
{
    const QString before = text();
    const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
    const qsizetype room = maxLength() - (before.size() - selectedText().size());
    insert();
    // The box cuts what is inserted before its characters are checked: count only what it would have kept.
    const QString all = kept(inserted);
    const QString fitted = kept(QStringView(inserted).left(std::max<qsizetype>(0, room)));
    if (isReadOnly() || all.size() <= fitted.size())
        return;
    const QString lost = all.mid(fitted.size());
    const qsizetype at = std::min(start + fitted.size(), text().size());
    // Keys refused one after another at the same place of a full box belong together.
    if (fitted.isEmpty() && !m_overflow.isEmpty() && text() == m_cutText && at == m_overflowAt) {
        m_overflow += lost;
    } else {
        m_overflow = lost;
        m_overflowAt = at;
    }
    m_cutText = text();
    emit limitReached();
}

void EditBox::pasteWatched()
{
    insertWatched(QGuiApplication::clipboard()->text(), [this] { paste(); });
}

void EditBox::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly() && event == QKeySequence::Paste) {
        pasteWatched();
        event->accept();
        return;
    }
    const bool typing = !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (!isReadOnly() && typing && !event->text().isEmpty() && event->text().front().isPrint()) {
        insertWatched(event->text(), [&] { QLineEdit::keyPressEvent(event); });
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EditBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // The menu's "Wklej" pastes as Ctrl+V does, so a paste that does not fit says so.
    for (QAction* action : menu->actions())
        if (disconnect(action, SIGNAL(triggered()), this, SLOT(paste())))
            connect(action, &QAction::triggered, this, &EditBox::pasteWatched);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void EditBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly()) {
        // The selection stays in the text: the middle button inserts at the caret.
        deselect();
        insertWatched(clipboard->text(QClipboard::Selection), [&] { QLineEdit::mouseReleaseEvent(event); });
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void EditBox::dropEvent(QDropEvent* event)
{
    // Text moved within the box takes no more room than it had.
    if (event->source() == this || !event->mimeData()) {
        QLineEdit::dropEvent(event);
        return;
    }
    deselect();
    insertWatched(event->mimeData()->text(), [&] { QLineEdit::dropEvent(event); });
}

} // namespace platform
