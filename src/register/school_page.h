// The school list page: the program's one copy of the school list, saved to its file after every change.
#pragma once

#include <QCollator>
#include <QStringList>
#include <QWidget>

class TForm1;
class QListWidget;
class QPushButton;

namespace platform {
class EditBox;
}

class SchoolPage : public QWidget
{
    Q_OBJECT
public:
    explicit SchoolPage(TForm1& form);

    // The entries in their (sorted) order.
    QStringList schools() const;
    // Replaces the entries; each takes its sorted place.
    void setSchools(const QStringList& names);

private:
    void Edit7Change();
    void BitBtn1Click();
    void ListBox1Click();
    void Edit8Change();
    void Button7Click();
    void Button8Click();
    void Button9Click();

    int indexOf(const QString& name) const;
    void insertSorted(const QString& name);
    // Writes the whole list; after a failure that storage reports, the program ends.
    void save();

    TForm1& m_form;
    QCollator m_collator;
    bool m_updating = false;
    platform::EditBox* m_newName;
    QPushButton* m_add;
    QListWidget* m_list;
    platform::EditBox* m_changeName;
    QPushButton* m_change;
    QPushButton* m_remove;
    QPushButton* m_clear;
};
