// The school list of the running program: one sorted list that the school page edits and the drop-downs read.
#pragma once

#include <QCollator>
#include <QObject>
#include <QStringList>

class SchoolNames : public QObject
{
    Q_OBJECT
public:
    explicit SchoolNames(QObject* parent = nullptr);

    // The names in their (sorted) order.
    const QStringList& names() const { return m_names; }
    // Replaces the names; each takes its sorted place.
    void setNames(const QStringList& names);
    // The place of a name equal to this one whatever the letter case, or -1.
    int indexOf(const QString& name) const;
    // The place of another name that, cut to length characters as an application keeps it, equals name cut the
    // same way whatever the letter case, or -1; the name at except is left out.
    int indexOfSameWhenCut(const QString& name, qsizetype length, int except = -1) const;
    void insert(const QString& name);
    void removeAt(int index);
    // The name at index (none when -1) gives way to name, which takes its sorted place.
    void replace(int index, const QString& name);
    void clear();
    // A list that could not be read (another PC was saving it) is read again the next time it is needed.
    void setUnread(bool unread) { m_unread = unread; }
    bool isUnread() const { return m_unread; }

signals:
    void changed();

private:
    void insertSorted(const QString& name);

    QCollator m_collator;
    QStringList m_names;
    bool m_unread = false;
};
