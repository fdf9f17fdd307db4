// The search page: applications found by six criteria and shown in the list.
#pragma once

#include <QWidget>

#include "storage/record_store.h"

class TForm1;
class QPushButton;

namespace platform {
class ChoiceBox;
class DatePicker;
class EditBox;
} // namespace platform

class SearchPage : public QWidget
{
    Q_OBJECT
public:
    explicit SearchPage(TForm1& form);

protected:
    // Enter that no control took runs the search, or presses the button that has the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The change handlers of the filtered boxes.
    void Edit10Change();
    void Edit11Change();
    void Edit9Change();
    void Button10Click();
    void Button11Click();
    void ComboBox3Enter();

    void layOut();
    baza::SearchCriteria criteria() const;

    TForm1& m_form;
    platform::EditBox* m_lastName;
    platform::EditBox* m_firstName;
    platform::ChoiceBox* m_school;
    platform::DatePicker* m_birthDate;
    platform::EditBox* m_number;
    platform::ChoiceBox* m_status;
    QPushButton* m_reset;
    QPushButton* m_search;
};
