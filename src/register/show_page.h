// The show/change page: an application opened from the list, changed and written back.
#pragma once

#include <QDateTime>
#include <QWidget>

#include "storage/record_store.h"

class TForm1;
class QGroupBox;
class QPushButton;

namespace platform {
class ChoiceBox;
class DatePicker;
class EditBox;
class MemoBox;
} // namespace platform

class ShowPage : public QWidget
{
    Q_OBJECT
public:
    explicit ShowPage(TForm1& form);
    void setReceivedDate(const QDateTime& now);
    // Empties the page and closes the application it held; the date received becomes receivedDate.
    void clearShowPage(const QDate& receivedDate);

protected:
    // Enter that no control took presses "Zapisz zmiany" while it is enabled, or the button with the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The change handlers of the filtered boxes.
    void Edit12Change();
    void Edit13Change();
    void Edit14Change();
    void Edit16Change();
    void ListView1DblClick();
    void ListView1Click();
    void ListView1KeyPress();
    void PageControl1Change(int page);
    void Button1Click();
    void Button6Click();

    void buildControls();
    void layOut();
    // Opens the record on the page; false when the file no longer holds an application with the row's key.
    bool openRow(int row);
    void fillPage(const baza::RequestRecord& record);
    // Adds one form-error line per failed check; true when all passed.
    bool checkForm();
    baza::RecordValues pageValues() const;
    baza::RecordKey keyOf(const baza::RecordValues& values) const;
    enum class KeyCheck { Free, Taken, Unknown };
    // Whether the values would give the application the key of another stored application.
    KeyCheck checkKey(const baza::RecordValues& values);
    void finishSave(int row);
    QDate today() const;

    TForm1& m_form;
    QGroupBox* m_group;
    platform::EditBox* m_firstName;
    platform::EditBox* m_lastName;
    platform::MemoBox* m_applicant;
    platform::DatePicker* m_birthDate;
    platform::ChoiceBox* m_school;
    platform::EditBox* m_schoolClass;
    platform::DatePicker* m_receivedDate;
    platform::EditBox* m_decision;
    platform::EditBox* m_examReason;
    platform::EditBox* m_number;
    platform::ChoiceBox* m_status;
    platform::MemoBox* m_district;
    platform::MemoBox* m_attachments;
    platform::EditBox* m_remarks;
    QPushButton* m_clear;
    QPushButton* m_save;
};
