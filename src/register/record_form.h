// The fourteen fields of an application as the add page and the show/change page hold them: the controls,
// built from a table of their names, the checks before a save, and the conversions to and from a record.
#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <QStringView>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "session/field_presentation.h"
#include "storage/field_table.h"
#include "storage/record_store.h"

struct AppState;
class QLayout;
class QWidget;

namespace platform {
class ChoiceBox;
class DatePicker;
class EditBox;
class MemoBox;
class TypingCompleter;
} // namespace platform

class RecordForm
{
public:
    using Field = baza::Field;

    // The controls become children of parent, named as that page names them (session/field_presentation.h). A
    // number the clerk types is checked before a save; a number that is only shown (the page opened an
    // application) is read-only.
    RecordForm(session::FieldPage page, bool numberTyped, QWidget* parent);

    // Two columns of labelled fields; beside the number box stands besideNumber when given.
    QLayout* layOut(const QList<Field>& left, const QList<Field>& right, QWidget* besideNumber = nullptr) const;
    // The controls in the order of the layout's columns, for the tab key.
    QList<QWidget*> tabOrder(const QList<Field>& left, const QList<Field>& right) const;

    // The thirteen texts a save writes besides the number, as stored.
    baza::RecordValues values() const;
    std::string number() const;
    // The key as the store keeps it: each part cut to its field's size, so it compares with stored keys.
    baza::RecordKey key() const;
    // One form-error line for each check that fails, in their order; empty when the form may be saved.
    QStringList failedChecks(const AppState& state) const;
    // The control of the first check that fails, where the clerk goes on after reading the form errors.
    QWidget* firstFailed(const AppState& state) const;
    // Takes what was typed in the date boxes as leaving them does: a two-digit year is read whole, a date that is
    // not whole marks its box (and fails its check).
    void settleDates();
    // Where today's date comes from, for the century of a two-digit year.
    void setToday(const std::function<QDate()>& today);
    // Empties every field; the date received becomes receivedDate.
    void clear(const QDate& receivedDate);
    // Shows the record; the school drop-down takes schools first. Raises when a stored date is damaged,
    // after filling the fields before it.
    void fill(const baza::RequestRecord& record, const QStringList& schools);
    // Boxes that show and take nothing typed (an application of another year); the drop-downs are disabled.
    void setReadOnly(bool readOnly);
    // What the fields hold now is what was saved (or opened, or what an empty form holds).
    void markSaved();
    // Whether the fields hold something other than what was last saved, opened or cleared: typed, not saved.
    bool hasUnsavedValues() const;
    // The values that the box of a free-text field offers as the clerk types (the decision and the reason).
    void offerUsedValues(Field field, const QStringList& values);

    QWidget* control(Field field) const { return m_controls[baza::indexOf(field)]; }
    platform::EditBox* firstName() const { return m_firstName; }
    platform::ChoiceBox* school() const { return m_school; }
    platform::ChoiceBox* status() const { return m_status; }
    platform::DatePicker* receivedDate() const { return m_receivedDate; }

private:
    struct Check
    {
        bool failed;
        QStringView line;
        Field field;
    };
    QList<Check> checks(const AppState& state) const;
    // Every field's value as the form holds it, to compare with what was saved.
    std::vector<std::string> snapshot() const;
    void build(session::FieldPage page, QWidget* parent);

    bool m_numberTyped;
    std::array<QWidget*, baza::fieldCount> m_controls{};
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
    platform::TypingCompleter* m_decisionValues;
    platform::TypingCompleter* m_reasonValues;
    std::vector<std::string> m_saved;
};
