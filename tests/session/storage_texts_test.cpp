// The clerk's words for what storage notes: each problem's text, each cause's, and storage's exceptions.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>

#include "platform/error_report.h"
#include "session/storage_texts.h"
#include "storage/file.h"
#include "support/recording_dialogs.h"

using baza::Cause;
using baza::Note;
using baza::Problem;

namespace {

// Checks the Polish messages made from what storage reports: wording() for a whole note,
// causeText() for the cause inside it, and exceptionText() for a thrown storage error. The first
// two tests are tables that pair an input with its exact text, line breaks included. The last
// follows one error through platform::reportErrors() to the recorded error box. Texts that end in
// the system's own words are built with strerror() at run time, since those words depend on the
// platform and locale.
const Cause noSpace = Cause::of(ENOSPC);
// It has no errno and its own text is English, so the Polish sentence expected for it can come
// only from its kind.
const Cause pastEnd{Cause::Kind::PastEnd, 0, "read past the end of the file", {}};

// A cause that names the file whose closing failed. The name changes the wording: EIO alone reads
// "Błąd odczytu lub zapisu dysku.", but with a file it becomes "Błąd pliku", the path and the
// system's words.
Cause closing(const std::string& file, int error)
{
    Cause cause = Cause::of(error);
    cause.closedFile = file;
    return cause;
}

} // namespace

// A note's text is the problem's sentence, followed by the cause on a new line where there is one.
// ReadWrite with ENOSPC thus gives "Błąd zapisu/odczytu!" and then "Brak miejsca na dysku.".
// UnfinishedChange keeps its line break even with no cause, and ChangePending puts the cause
// between two sentences of its own.
TEST(StorageTexts, EveryProblemIsWordedAsTheClerkReadsIt)
{
    const struct
    {
        // The arguments are problem, cause, path and size, so a row that needs a path but no cause
        // passes {} in between. The size is in bytes: 2 << 30 is 2147483648, which divided by
        // 1048576 gives the 2048 MB in the text. It is shifted as a 64-bit value because a 32-bit
        // int cannot hold it.
        Note note;
        // Rows that append strerror() start from an explicit QString, because two plain C strings
        // cannot be joined with +.
        QString text;
    } cases[] = {
        {Note(Problem::ReadWrite), "Błąd zapisu/odczytu!"},
        {Note(Problem::ReadWrite, noSpace), "Błąd zapisu/odczytu!\nBrak miejsca na dysku."},
        {Note(Problem::Write), "Błąd zapisu!"},
        {Note(Problem::Full), "Baza jest pełna: nie można dodać więcej wniosków. Utwórz nową bazę!"},
        {Note(Problem::Busy), "Baza jest używana na innym stanowisku. Spróbuj ponownie za chwilę."},
        {Note(Problem::ReadOnly), "Baza jest tylko do odczytu: nie można w niej niczego zapisać."},
        {Note(Problem::Missing, {}, "/dane/2007.dbx"),
         "Nie ma pliku bazy /dane/2007.dbx (nie ma takiego pliku lub folderu): został usunięty, przeniesiony albo "
         "zmieniono jego nazwę, albo folder danych jest teraz niedostępny. Nic nie zostało zapisane. Gdy plik bazy "
         "wróci na swoje miejsce, spróbuj ponownie."},
        {Note(Problem::BeingChanged), "Baza jest właśnie zmieniana na innym stanowisku. Spróbuj ponownie za chwilę."},
        {Note(Problem::UnfinishedChange, Cause::of(EIO)),
         "W bazie jest niedokończona zmiana (z dziennika zmian), której nie udało się teraz dokończyć, więc baza nie "
         "zostanie odczytana ani zmieniona, dopóki to się nie uda. Spróbuj ponownie za chwilę.\nBłąd odczytu lub "
         "zapisu dysku."},
        {Note(Problem::UnfinishedChange),
         "W bazie jest niedokończona zmiana (z dziennika zmian), której nie udało się teraz dokończyć, więc baza nie "
         "zostanie odczytana ani zmieniona, dopóki to się nie uda. Spróbuj ponownie za chwilę.\n"},
        {Note(Problem::ChangePending, noSpace),
         "Błąd zapisu/odczytu!\nBrak miejsca na dysku.\nZmiana jest zachowana w dzienniku zmian obok bazy i "
         "zostanie dokończona przy następnym odczycie bazy, na tym lub innym stanowisku, zanim ktokolwiek ją "
         "zobaczy."},
        {Note(Problem::JournalSetAside, {}, "/dane/2007.dbx.dziennik.odrzucony"),
         "Przy bazie leżał dziennik niedokończonej zmiany, który nie pasuje do niej (na przykład baza została "
         "odtworzona z kopii albo dziennik pochodzi z innej bazy). Nie został użyty: odłożono go jako "
         "/dane/2007.dbx.dziennik.odrzucony. Baza jest używana taka, jaka jest."},
        {Note(Problem::JournalNotUsable, {}, "/dane/2007.dbx.dziennik"),
         "W folderze danych, w miejscu pliku dziennika zmian /dane/2007.dbx.dziennik, jest folder, dowiązanie "
         "symboliczne albo plik specjalny. Program go nie użyje i do czasu jego usunięcia nie może bezpiecznie "
         "zapisywać zmian w tej bazie. Usuń go (albo poproś o to administratora)."},
        {Note(Problem::NumberNotSaved, Cause::of(EIO)),
         "Wniosek jest zapisany w bazie, ale nie udało się zapisać w niej numeru ostatniego wniosku: etykieta "
         "ostatniego numeru może pokazywać wcześniejszy numer, dopóki nie zostanie dodany następny wniosek.\nBłąd "
         "odczytu lub zapisu dysku."},
        {Note(Problem::CloseFailed, closing("/dane/2007.dbx", EBADF), "/dane/2007.dbx"),
         QString(
             "Wniosek jest zapisany w bazie, ale zamknięcie pliku bazy zgłosiło błąd:\nBłąd pliku /dane/2007.dbx: ") +
             std::strerror(EBADF)},
        {Note(Problem::SchoolsBusy), "Lista szkół jest używana na innym stanowisku. Spróbuj ponownie za chwilę."},
        {Note(Problem::SchoolListTooLarge, {}, "/dane/szkoly.dbp", std::uint64_t(2) << 30),
         "Błąd zapisu/odczytu!\nPlik /dane/szkoly.dbp ma 2048 MB: to za dużo jak na listę szkół, więc nie został "
         "wczytany."},
        {Note(Problem::FileFailed, closing("/dane/szkoly.dbp.lck", ENOENT), "/dane/szkoly.dbp.lck"),
         QString("Błąd pliku /dane/szkoly.dbp.lck: ") + std::strerror(ENOENT)},
        {Note(Problem::HeaderUnreadable, pastEnd, "/dane/2007.dbx"),
         "Błąd odczytu pliku /dane/2007.dbx: Próba odczytu poza końcem pliku."},
        {Note(Problem::HeaderBusy, {}, "/dane/2007.dbx"),
         "Błąd odczytu pliku /dane/2007.dbx: Baza jest używana na innym stanowisku. Spróbuj ponownie za chwilę."},
    };
    // EXPECT lets the loop go on, so one run reports every wrong row. The printed number is the
    // problem's, which several rows share; the texts tell those apart.
    for (const auto& c : cases)
        EXPECT_EQ(storage_texts::wording(c.note), c.text) << static_cast<int>(c.note.problem);
}

// The rows fix an order of precedence. A closed file's name comes first, then plainer words for
// the errno, then those for the kind, and last the cause's own text. So PastEnd with ENOSPC speaks
// of the full disk, PastEnd with 0 of the end of the file, and an empty cause gives an empty text.
TEST(StorageTexts, CausesHavePlainerWordsWhereTheClerkMeetsThem)
{
    const struct
    {
        Cause cause;
        QString text;
    } cases[] = {
        {Cause::of(ENOSPC), "Brak miejsca na dysku."},
        {Cause::of(EDQUOT), "Przekroczono przydział miejsca na dysku."},
        {Cause::of(EACCES), "Brak uprawnień do zapisu."},
        {Cause::of(EPERM), "Brak uprawnień do zapisu."},
        {Cause::of(EROFS), "Dysk jest tylko do odczytu."},
        {Cause::of(ELOOP), "W folderze danych, w miejscu pliku roboczego programu, jest dowiązanie symboliczne; "
                           "program go nie użyje. Usuń je (albo poproś o to administratora)."},
        {Cause::of(EIO), "Błąd odczytu lub zapisu dysku."},
        {Cause::of(ENOENT), "Nie ma takiego pliku lub folderu."},
        // Without plainer words, the system's own.
        {Cause::of(EMFILE), std::strerror(EMFILE)},
        {Cause{Cause::Kind::System, EXDEV, "the system's own words", {}}, "the system's own words"},
        {pastEnd, "Próba odczytu poza końcem pliku."},
        // A short read after a step that failed keeps that step's errno, and with it its plainer words.
        {Cause{Cause::Kind::PastEnd, ENOSPC, "read past the end of the file", {}}, "Brak miejsca na dysku."},
        {Cause{Cause::Kind::NotRegularFile, EINVAL, "not a regular file", {}}, "to nie jest zwykły plik"},
        {closing("/dane/x", EIO), QString("Błąd pliku /dane/x: ") + std::strerror(EIO)},
        {Cause{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storage_texts::causeText(c.cause), c.text) << c.cause.error;
    // EMFILE has no plainer words, so the caller's fallback is used as given; without a fallback
    // the system's text takes its place.
    EXPECT_EQ(storage_texts::causeText(EMFILE, "too many"), "too many");
    EXPECT_EQ(storage_texts::causeText(EMFILE), std::strerror(EMFILE));
}

// Follows one storage error from its note to the error box, next to an ordinary exception that
// storage did not raise.
TEST(StorageTexts, StorageErrorsReachTheErrorBoxInTheClerksWords)
{
    const Note note(Problem::FileFailed, closing("/dane/2007.dbx", EIO), "/dane/2007.dbx");
    const baza::IoError error(note);
    // Since what() holds no Polish, the clerk's words have to be made from the note that the
    // exception carries.
    EXPECT_EQ(std::string(error.what()).find("Błąd"), std::string::npos) << "storage's own text is not Polish";
    EXPECT_EQ(storage_texts::exceptionText(error), storage_texts::wording(note));
    // Nullopt means "not storage's error" and leaves the choice of text to the caller, which an
    // empty string would not.
    EXPECT_EQ(storage_texts::exceptionText(std::runtime_error("other")), std::nullopt);

    // The test program installs the wording as the program does at start.
    testing_support::RecordingDialogs dialogs;
    // Throwing copies the exception, so the note has to survive the copy for the box to show the
    // right words.
    platform::reportErrors(dialogs, [&] { throw error; });
    platform::reportErrors(dialogs, [] { throw std::runtime_error("a text of its own"); });
    // Boxes are compared in the order shown: storage's error in the clerk's words, then the other
    // exception with its what() unchanged.
    EXPECT_EQ(dialogs.boxes,
              (std::vector<testing_support::Box>{{"error", QString("Błąd pliku /dane/2007.dbx: ") + std::strerror(EIO)},
                                                 {"error", "a text of its own"}}));
}
