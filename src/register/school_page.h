// The school list page: shows and edits the program's school list, saved to its file after every change.
#pragma once

#include <QWidget>

class PageContext;
class SchoolNames;
class QListWidget;
class QPushButton;

namespace platform {
class EditBox;
}

class SchoolPage : public QWidget
{
    Q_OBJECT
public:
    explicit SchoolPage(PageContext& context);

private:
    void Edit7Change();
    void BitBtn1Click();
    void ListBox1Click();
    void Edit8Change();
    void Button7Click();
    void Button8Click();
    void Button9Click();

    // Shows the list's names; the selected name stays selected.
    void showSchools();
    // Writes the whole list; after a failure that storage reports, the program ends.
    void save();

    PageContext& m_context;
    SchoolNames& m_schools;
    platform::EditBox* m_newName;
    QPushButton* m_add;
    QListWidget* m_list;
    platform::EditBox* m_changeName;
    QPushButton* m_change;
    QPushButton* m_remove;
    QPushButton* m_clear;
};
