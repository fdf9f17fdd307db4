#pragma once

#include <QCompleter>
#include <QStringList>

class QLineEdit;
class QStringListModel;

namespace platform {

// Offers values as the clerk types into a one-line box: a list under the box of the values that hold what was typed,
// whatever the letter case, in the order given. The box stays a free text box, and the keys that a page relies on
// keep their meaning while the list is open: Tab and Shift+Tab take the value picked with the arrow keys (if any) and
// leave the box; Enter takes the picked value, or, when none is picked, closes the list and goes on to the page as it
// would without it; Escape closes the list.
class TypingCompleter : public QCompleter
{
    Q_OBJECT
public:
    explicit TypingCompleter(QLineEdit* box);
    void setValues(const QStringList& values);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box;
    QStringListModel* m_values;
};

} // namespace platform
