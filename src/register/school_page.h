// The school list page: shows and edits the program's school list, saved to its file after every change.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "register/page_context.h"
#include "storage/school_list.h"

class PageContext;
class SchoolNames;
class QLabel;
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
    // Shows the list's names; the selected name stays selected.
    void showSchools();
    const std::string& selectedSchool() const { return m_selectedSchool; }
    // The buttons that change the list are enabled while the session takes changes of it; otherwise a line says
    // why not.
    void showAccess();

protected:
    // A list that could not be read at login is read when the page is shown.
    void showEvent(QShowEvent* event) override;

private:
    void newNameEdited();
    void addSchool();
    void schoolChosen();
    void changedNameEdited();
    void changeSchool();
    void removeSchool();
    void clearSchools();

    // Applies one change to the list as the file holds it now and shows the list that results; after a failed
    // save that storage reports, the program ends.
    baza::SchoolChangeOutcome applyChange(const std::function<bool(SchoolNames&)>& change);
    // The selected school is no longer being changed or removed.
    void forgetSelection();
    // Whether the session takes changes of the list (before a login the page refuses them as it saves).
    bool writable() const;
    // After a change of the list the keyboard goes back to the list, never on to "Wyczyść listę".
    void focusList();

    PageContext& m_context;
    SchoolNames& schools() { return m_context.schools(); }
    // The name chosen in the list to be changed or removed, as stored (Windows-1250).
    std::string m_selectedSchool;
    platform::EditBox* m_newName;
    QPushButton* m_add;
    QListWidget* m_list;
    platform::EditBox* m_changeName;
    QPushButton* m_change;
    QPushButton* m_remove;
    QPushButton* m_clear;
    QLabel* m_refusal;
};
