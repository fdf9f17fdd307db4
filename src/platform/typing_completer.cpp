#include "platform/typing_completer.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>

namespace platform {

TypingCompleter::TypingCompleter(QLineEdit* box)
    : QCompleter(box)
    , m_box(box)
    , m_values(new QStringListModel(this))
{
    setModel(m_values);
    setCaseSensitivity(Qt::CaseInsensitive);
    setFilterMode(Qt::MatchContains);
    setModelSorting(QCompleter::UnsortedModel);
    setMaxVisibleItems(8);
    box->setCompleter(this);
}

void TypingCompleter::setValues(const QStringList& values)
{
    if (m_values->stringList() != values)
        m_values->setStringList(values);
}

bool TypingCompleter::eventFilter(QObject* watched, QEvent* event)
{
    // While the list is open the keys come to it first. QCompleter would swallow Enter even with nothing picked, so
    // the page would never save; Tab is passed on here too, after the pick is taken, so both keys behave alike.
    // (The type first: asking for the popup makes it, and making it sends events of its own.)
    if (event->type() != QEvent::KeyPress || watched != popup() || !popup()->isVisible())
        return QCompleter::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if ((!tab && !enter) || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return QCompleter::eventFilter(watched, event);
    const QModelIndex current = popup()->currentIndex();
    const bool picked = current.isValid() && popup()->selectionModel()->isSelected(current);
    popup()->hide();
    if (picked)
        m_box->setText(current.data(completionRole()).toString());
    if (tab || !picked) {
        // The key as the box would have had it without the list: Tab moves on, Enter goes up to the page.
        QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(m_box, &again);
    }
    return true;
}

} // namespace platform
