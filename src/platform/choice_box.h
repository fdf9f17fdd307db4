#pragma once

#include <QComboBox>

class QKeyEvent;

namespace platform {

// A drop-down list the user can only choose from. Replacing its entries leaves nothing chosen.
class ChoiceBox : public QComboBox
{
    Q_OBJECT
public:
    ChoiceBox(const QString& name, QWidget* parent);
    void replaceItems(const QStringList& items);
    // Offers these entries: they replace the box's when they differ, and the chosen entry stays chosen while it is
    // still among them.
    void offerItems(const QStringList& items);
    QStringList items() const;
    // Letters typed into the box find the first entry that holds them anywhere, whatever the letter case and the
    // diacritics ("nr 3" finds "SP nr 3", "lodz" finds "ŁÓDŹ"); a space is part of what is sought and never opens
    // the list. While something is sought, Down and Up go to the next and the previous entry that holds it,
    // Backspace takes its last character back, Escape returns to the entry chosen before and Enter ends the search
    // on the entry found; leaving the box keeps the entry found.
    void findByAnyPart();
    // What the user typed to find an entry; empty when nothing is sought.
    const QString& sought() const { return m_sought; }

signals:
    // The keyboard focus entered the box from another control (mouse or Tab), not a window reactivation.
    void entered();
    // What is sought changed: found tells whether an entry holds sought. An entry that holds no more than what was
    // sought before the last key is left chosen, and that key is not taken. Empty when the search ended.
    void searchChanged(const QString& sought, bool found);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Takes a key of the search; false when the key is left to the drop-down list.
    bool searchKey(QKeyEvent* event);
    // The first entry from "from" on, going by step, that holds sought; -1 when none does.
    int entryHolding(const QString& sought, int from, int step) const;
    void endSearch();

    bool m_findsByAnyPart = false;
    QString m_sought;
    // The entry chosen before the search began, for Escape.
    int m_chosenBefore = -1;
};

// The text as a search compares it: letter case, diacritics and the stroke of "ł" left out.
QString searchForm(const QString& text);

} // namespace platform
