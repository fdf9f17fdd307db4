// The program's own sentences that were once written without their Polish letters or with a space before "!" or "?",
// written out once here as Polish is written; the windows and storage's wording take them from here. Nothing stored
// depends on them. A text that takes a value has "%1" for QString::arg. (A caption's " : " before its box is the
// windows' layout, as on every page.)
#pragma once

#include <QStringView>
#include <array>

namespace program_texts {

// The login window.
inline constexpr QStringView passwordCaption = u"Hasło : ";
inline constexpr QStringView versionLine = u"Wersja : %1 z %2 r.";
inline constexpr QStringView noDatabase = u"Nie istnieje żaden plik bazy. Utwórz nową bazę!";
inline constexpr QStringView damagedDatabase = u"Plik bazy jest uszkodzony!";
inline constexpr QStringView wrongPassword = u"Podałeś złe hasło! Chcesz zacząć pracę jako GOŚĆ?";
inline constexpr QStringView schoolListNotOpened = u"Wystąpił błąd przy otwieraniu listy szkół!";

// The new database window.
inline constexpr QStringView databaseExists = u"Baza \"%1.dbx\" już istnieje!";
inline constexpr QStringView passwordsDiffer = u"Oba pola hasła muszą się ze sobą zgadzać!";
inline constexpr QStringView databaseNotCreated = u"Błąd przy tworzeniu bazy!";
inline constexpr QStringView databaseCreated = u"Utworzono nową bazę!";

// The add and show/change pages and their form.
inline constexpr QStringView showPageCaption = u"Pokaż/zmień wniosek";
inline constexpr QStringView applicationAdded = u"Wniosek został dodany do bazy!!!";
inline constexpr QStringView samePerson = u"Ta osoba już jest zarejestrowana!";
inline constexpr QStringView saveChangeQuestion = u"Czy na pewno chcesz zapisać zmiany we wniosku?";
inline constexpr QStringView wrongBirthDate = u"Data urodzenia dziecka jest nieprawidłowa!";
inline constexpr QStringView wrongReceivedDate = u"Data wpływu jest nieprawidłowa!";

// The school page.
inline constexpr QStringView schoolListed = u"Szkoła \"%1\" już znajduje się na liście!";
inline constexpr QStringView schoolListNotSaved = u"Wystąpił błąd przy zapisywaniu listy szkół!";
inline constexpr QStringView renameSchoolQuestion =
    u"UWAGA!!!\nSzkoła o tej nazwie może być przypisana do wniosku, jeśli ją zmienisz, nie będziesz mógł(mogła) "
    u"tego wniosku wyszukać po nazwie szkoły!!!\nZapisać zmiany?";
inline constexpr QStringView removeSchoolQuestion = u"Usunąć szkołę z listy?";

// Storage's failures.
inline constexpr QStringView readWriteError = u"Błąd zapisu/odczytu!";
inline constexpr QStringView writeError = u"Błąd zapisu!";
inline constexpr QStringView databaseFull = u"Baza jest pełna: nie można dodać więcej wniosków. Utwórz nową bazę!";

// Every text above, for the check of how they are written.
inline constexpr std::array all = {
    passwordCaption,     versionLine,      noDatabase,         damagedDatabase,      wrongPassword,
    schoolListNotOpened, databaseExists,   passwordsDiffer,    databaseNotCreated,   databaseCreated,
    showPageCaption,     applicationAdded, samePerson,         saveChangeQuestion,   wrongBirthDate,
    wrongReceivedDate,   schoolListed,     schoolListNotSaved, renameSchoolQuestion, removeSchoolQuestion,
    readWriteError,      writeError,       databaseFull,
};

} // namespace program_texts
