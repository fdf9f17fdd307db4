/*
 * Keeps a list of names in sorted order and emits changed() after each edit. One case-insensitive
 * collator does the sorting and the look-ups, so order and equality follow the same rule. setNames
 * sorts a whole list at once, while insert and replace find the place through insertSorted, which
 * relies on the list being sorted already.
 */
#include "session/school_names.h"

#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <vector>

SchoolNames::SchoolNames(QObject* parent)
    : QObject(parent)
    , m_collator(QLocale())
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void SchoolNames::setNames(const QStringList& names)
{
    // One stable sort puts every name where inserting them one by one would: after the names equal to it.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names)
        keys.push_back(m_collator.sortKey(name));
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Sorts positions, not names: keys[i] belongs to names[i], so the keys must stay where they
    // are.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]) < 0;
    });
    m_names.clear();
    m_names.reserve(names.size());
    for (const qsizetype i : order)
        m_names.append(names[i]);
    // Cleared before the signal, so a slot that asks isUnread() already gets false.
    m_unread = false;
    emit changed();
}

int SchoolNames::indexOf(const QString& name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_collator.compare(m_names[i], name) == 0)
            return i;
    return -1;
}

int SchoolNames::indexOfSameWhenCut(const QString& name, qsizetype length, int except) const
{
    const QString cut = name.left(length);
    // Names equal in full are skipped, since those are indexOf's to find. With length 6, "Szkoła
    // A" and "Szkoła B" both become "Szkoła" and clash.
    for (int i = 0; i < m_names.size(); ++i)
        if (i != except && m_collator.compare(m_names[i], name) != 0 &&
            m_collator.compare(m_names[i].left(length), cut) == 0)
            return i;
    return -1;
}

void SchoolNames::insert(const QString& name)
{
    insertSorted(name);
    emit changed();
}

void SchoolNames::removeAt(int index)
{
    if (index < 0 || index >= m_names.size())
        return;
    m_names.removeAt(index);
    emit changed();
}

void SchoolNames::replace(int index, const QString& name)
{
    // With -1 nothing is removed and this is a plain insert.
    if (index >= 0 && index < m_names.size())
        m_names.removeAt(index);
    insertSorted(name);
    emit changed();
}

void SchoolNames::clear()
{
    m_names.clear();
    emit changed();
}

// A name goes after every name that sorts before it or equal to it, so names read in order keep it.
void SchoolNames::insertSorted(const QString& name)
{
    int at = 0;
    while (at < m_names.size() && m_collator.compare(m_names[at], name) <= 0)
        ++at;
    m_names.insert(at, name);
}
