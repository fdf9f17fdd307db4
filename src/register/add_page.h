// The add page: a new application typed in and stored.
#pragma once

#include <QDateTime>
#include <QWidget>

#include "storage/records.h"

class TForm1;
class QGroupBox;
class QLabel;
class QPushButton;

namespace platform {
class ChoiceBox;
class DatePicker;
class EditBox;
class MemoBox;
} // namespace platform

class AddPage : public QWidget
{
    Q_OBJECT
public:
    explicit AddPage(TForm1& form);
    void setReceivedDate(const QDateTime& now);

protected:
    // Enter that no control took (a memo takes it for a new line) presses "Zapisz".
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The change handlers of the filtered boxes.
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Edit5Change();
    void Button4Click();
    void Button5Click();
    void ComboBox1Enter();

    void buildControls();
    void layOut();
    void chainTabOrder();
    // Adds one form-error line per failed check; true when all passed.
    bool checkForm();
    baza::RequestRecord recordFromPage() const;
    // Duplicate checks and the append, with their messages.
    void storeRecord(const baza::RequestRecord& record);
    void refillList();

    TForm1& m_form;
    QGroupBox* m_group;
    platform::EditBox* m_firstName;
    platform::EditBox* m_lastName;
    platform::MemoBox* m_applicant;
    platform::DatePicker* m_birthDate;
    platform::ChoiceBox* m_school;
    platform::DatePicker* m_receivedDate;
    platform::EditBox* m_schoolClass;
    platform::EditBox* m_decision;
    platform::EditBox* m_examReason;
    platform::EditBox* m_number;
    QLabel* m_lastNumber;
    platform::ChoiceBox* m_status;
    platform::MemoBox* m_district;
    platform::MemoBox* m_attachments;
    platform::EditBox* m_remarks;
    QPushButton* m_save;
    QPushButton* m_clear;
};
