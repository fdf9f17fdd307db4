// The add page: a new application typed in and stored.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "storage/field_table.h"
#include "storage/record_store.h"
#include "storage/records.h"

class PageContext;
class RecordForm;
class QGroupBox;
class QLabel;
class QPushButton;

class AddPage : public QWidget
{
    Q_OBJECT
public:
    explicit AddPage(PageContext& context);
    ~AddPage() override;
    void setReceivedDate(const QDateTime& now);
    // The red label beside the number: the last number the database gave.
    void setLastNumber(const QString& number);
    QLabel* lastNumberLabel() const { return m_lastNumber; }
    // The first name takes the keyboard, as after a login.
    void focusFirstBox();
    // The clerk typed an application and has not saved it.
    bool hasUnsavedValues() const;
    // "Zapisz" is enabled while the session takes new applications; otherwise a line above it says why not.
    void showAccess();
    // The values that a free-text box offers as the clerk types (the decision and the reason).
    void offerUsedValues(baza::Field field, const QStringList& values);

protected:
    // Enter that no control took (a memo takes it for a new line) presses "Zapisz".
    void keyPressEvent(QKeyEvent* event) override;
    // Other PCs give numbers too: the label shows the file's last number whenever the page comes forward.
    void showEvent(QShowEvent* event) override;
    void refreshLastNumber();

private:
    void save();
    void clearPage();
    void offerSchools();
    // After a save: the page as "Wyczyść" leaves it, but with the date received and "Stan" kept.
    void clearForNextApplication();

    void layOut();

    PageContext& m_context;
    QGroupBox* m_group;
    std::unique_ptr<RecordForm> m_fields;
    QLabel* m_lastNumber;
    QPushButton* m_save;
    QPushButton* m_clear;
    QLabel* m_refusal;
};
