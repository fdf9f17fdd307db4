// How the windows present each of the fourteen fields of an application: its captions, the object names of its
// controls on the pages, its place in the list and in the exports. The pages, the list, the printouts and the
// spreadsheet exports take their lists of fields from this table.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "storage/field_table.h"

namespace session {

// The pages that have a control for fields.
enum class FieldPage { Add, Show, Search };

struct FieldPresentation
{
    baza::Field field;
    // The caption before its control on the add and show/change pages, as they show it (UTF-8).
    const char* label;
    // Its column's header in the full spreadsheet export; the printed application labels the field with it.
    const char* csvHeader;
    // The object names of its controls on the add page, the show/change page and the search page; the search page
    // has no control for most fields (nullptr).
    const char* addName;
    const char* showName;
    const char* searchName;
    // The caption before its control on the search page.
    const char* searchLabel;
    // Its column in the list, or -1 when the list does not show it, and the column's header, which the printed list
    // and a guest's export use as well.
    int listColumn;
    const char* listCaption;
    // Whether a guest (logged in without the database's password) may see it: he sees only the list.
    bool guestSees;
};

// In the order of the show/change page, which the printed application and the full export follow.
inline constexpr std::array<FieldPresentation, baza::fieldCount> presentedFields = {{
    // clang-format off
    // field                    label                csvHeader         add                show               search             searchLabel          column listCaption       guest
    {baza::Field::FirstName,    "Imię : ",           "Imię",           "Edit1",           "Edit12",          "Edit11",          "Imię :",            0,     "Imię",           true},
    {baza::Field::LastName,     "Nazwisko : ",       "Nazwisko",       "Edit2",           "Edit13",          "Edit10",          "Nazwisko : ",       1,     "Nazwisko",       true},
    {baza::Field::Applicant,    "Wnioskodawca :",    "Wnioskodawca",   "Memo1",           "me1",             nullptr,           nullptr,             -1,    nullptr,          false},
    {baza::Field::BirthDate,    "Data urodzenia : ", "Data urodzenia", "DateTimePicker1", "DateTimePicker3", "DateTimePicker4", "Data urodzenia : ", 2,     "Data urodzenia", true},
    {baza::Field::School,       "Szkoła : ",         "Szkoła",         "ComboBox1",       "ComboBox5",       "ComboBox3",       "Szkoła : ",         3,     "Szkoła",         true},
    {baza::Field::SchoolClass,  "Klasa : ",          "Klasa",          "Edit3",           "Edit14",          nullptr,           nullptr,             -1,    nullptr,          false},
    {baza::Field::ReceivedDate, "Data wpływu : ",    "Data wpływu",    "DateTimePicker2", "DateTimePicker5", nullptr,           nullptr,             -1,    nullptr,          false},
    {baza::Field::Decision,     "Decyzja : ",        "Decyzja",        "Edit4",           "ed18",            nullptr,           nullptr,             -1,    nullptr,          false},
    {baza::Field::ExamReason,   "Powód badania :",   "Powód badania",  "Edit15",          "Edit17",          nullptr,           nullptr,             -1,    nullptr,          false},
    {baza::Field::Number,       "Nr wniosku :",      "Nr wniosku",     "Edit5",           "Edit16",          "Edit9",           "Nr wniosku :",      4,     "Numer",          true},
    {baza::Field::Status,       "Stan : ",           "Stan",           "ComboBox2",       "ComboBox6",       "ComboBox4",       "Stan : ",           -1,    nullptr,          false},
    {baza::Field::District,     "Rejonizacja :",     "Rejonizacja",    "Memo2",           "me2",             nullptr,           nullptr,             -1,    nullptr,          false},
    {baza::Field::Attachments,  "Załączniki :",      "Załączniki",     "Memo3",           "me3",             nullptr,           nullptr,             -1,    nullptr,          false},
    {baza::Field::Remarks,      "Uwagi : ",          "Uwagi",          "Edit6",           "ed17",            nullptr,           nullptr,             -1,    nullptr,          false},
    // clang-format on
}};

// The field's place in presentedFields, the show/change page's order.
constexpr std::size_t shownIndex(baza::Field field)
{
    for (std::size_t i = 0; i < presentedFields.size(); ++i)
        if (presentedFields[i].field == field)
            return i;
    return presentedFields.size();
}

constexpr const FieldPresentation& presentationOf(baza::Field field)
{
    return presentedFields[shownIndex(field)];
}

constexpr const char* controlName(baza::Field field, FieldPage page)
{
    const FieldPresentation& shown = presentationOf(field);
    switch (page) {
    case FieldPage::Add:
        return shown.addName;
    case FieldPage::Show:
        return shown.showName;
    case FieldPage::Search:
        return shown.searchName;
    }
    return nullptr;
}

constexpr int listColumnCount = [] {
    int count = 0;
    for (const FieldPresentation& shown : presentedFields)
        count += shown.listColumn >= 0 ? 1 : 0;
    return count;
}();

// The field shown in a column of the list.
constexpr baza::Field listedField(int column)
{
    for (const FieldPresentation& shown : presentedFields)
        if (shown.listColumn == column)
            return shown.field;
    return baza::Field::FirstName;
}

// The list's fields by column.
inline constexpr std::array<baza::Field, listColumnCount> listedFields = [] {
    std::array<baza::Field, listColumnCount> fields{};
    for (int column = 0; column < listColumnCount; ++column)
        fields[static_cast<std::size_t>(column)] = listedField(column);
    return fields;
}();

// The most characters its box takes: what the record keeps, but a number has only as many digits as the database's
// last number keeps.
constexpr int typedLimit(baza::Field field)
{
    if (field == baza::Field::Number)
        return static_cast<int>(decltype(baza::DatabaseHeader::lastNumber)::capacity);
    return static_cast<int>(baza::capacityOf(field));
}

// The longest school name that an application keeps.
inline constexpr int schoolNameLength = static_cast<int>(baza::capacityOf(baza::Field::School));

QString fieldLabel(baza::Field field);
QString searchLabel(baza::Field field);
// The list's column headers, by column.
QStringList listCaptions();

} // namespace session
