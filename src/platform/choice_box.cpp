#include "platform/choice_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>

namespace platform {

QString searchForm(const QString& text)
{
    // Decomposed, "ó" is "o" and a combining accent; "ł" and "đ" have no such form and are mapped by hand.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString plain;
    plain.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == QChar(0x142) || c == QChar(0x141))
            c = QLatin1Char('l');
        else if (c == QChar(0x111) || c == QChar(0x110))
            c = QLatin1Char('d');
        plain.append(c);
    }
    return plain.toCaseFolded();
}

ChoiceBox::ChoiceBox(const QString& name, QWidget* parent)
    : QComboBox(parent)
{
    setObjectName(name);
    setEditable(false);
    setCurrentIndex(-1);
}

void ChoiceBox::replaceItems(const QStringList& items)
{
    m_sought.clear();
    clear();
    addItems(items);
    setCurrentIndex(-1);
}

void ChoiceBox::offerItems(const QStringList& items)
{
    if (items == this->items())
        return;
    const QString chosen = currentIndex() < 0 ? QString() : itemText(currentIndex());
    replaceItems(items);
    if (!chosen.isNull())
        setCurrentIndex(findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QStringList ChoiceBox::items() const
{
    QStringList result;
    for (int i = 0; i < count(); ++i)
        result.append(itemText(i));
    return result;
}

void ChoiceBox::findByAnyPart()
{
    m_findsByAnyPart = true;
}

void ChoiceBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // Only the user moving into the box counts: Qt also gives the focus back when the window is reactivated,
    // a popup closes or the box's page is shown again, and a choice must survive those.
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        emit entered();
        break;
    default:
        break;
    }
}

void ChoiceBox::focusOutEvent(QFocusEvent* event)
{
    // The entry found stays chosen.
    endSearch();
    QComboBox::focusOutEvent(event);
}

void ChoiceBox::keyPressEvent(QKeyEvent* event)
{
    if (m_findsByAnyPart && searchKey(event))
        event->accept();
    else
        QComboBox::keyPressEvent(event);
}

bool ChoiceBox::searchKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool searching = !m_sought.isEmpty();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // Alt+Down opens the list as always.
        if (!searching || (modifiers & Qt::AltModifier))
            return false;
        if (const int next = entryHolding(m_sought, currentIndex() + (event->key() == Qt::Key_Down ? 1 : -1),
                                          event->key() == Qt::Key_Down ? 1 : -1);
            next >= 0)
            setCurrentIndex(next);
        return true;
    case Qt::Key_Backspace:
        if (searching) {
            m_sought.chop(1);
            if (m_sought.isEmpty()) {
                endSearch();
            } else {
                setCurrentIndex(entryHolding(m_sought, 0, 1));
                emit searchChanged(m_sought, true);
            }
        }
        return true;
    case Qt::Key_Escape:
        if (!searching)
            return false;
        setCurrentIndex(m_chosenBefore);
        endSearch();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!searching)
            return false;
        endSearch();
        return true;
    default:
        break;
    }
    const QString text = event->text();
    // Alt and Meta make shortcuts of letters; AltGr (Ctrl+Alt on some systems) writes Polish letters.
    const bool shortcut =
        (modifiers & Qt::MetaModifier) || ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier));
    if (text.isEmpty() || shortcut || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })) {
        // Home, End, Page Up and the like choose as they always did.
        endSearch();
        return false;
    }
    // A search does not begin with a space.
    if (!searching && text.trimmed().isEmpty())
        return true;
    const QString wanted = m_sought + text;
    const int found = entryHolding(wanted, 0, 1);
    if (found < 0) {
        emit searchChanged(wanted, false);
        return true;
    }
    if (!searching)
        m_chosenBefore = currentIndex();
    m_sought = wanted;
    setCurrentIndex(found);
    emit searchChanged(m_sought, true);
    return true;
}

int ChoiceBox::entryHolding(const QString& sought, int from, int step) const
{
    const QString wanted = searchForm(sought);
    for (int i = from; i >= 0 && i < count(); i += step)
        if (searchForm(itemText(i)).contains(wanted))
            return i;
    return -1;
}

void ChoiceBox::endSearch()
{
    if (m_sought.isEmpty())
        return;
    m_sought.clear();
    emit searchChanged(QString(), true);
}

} // namespace platform
