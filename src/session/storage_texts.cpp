/*
 * Turns storage's notes, causes and exceptions into Polish text for the clerk. wording chooses the
 * message by the note's problem and, where the reason helps, adds what causeText makes of its
 * cause. causeText prefers the plain words for an errno and falls back on the system's text.
 * exceptionText takes the note out of an IoError and passes it to wording; installExceptionWording
 * hands that function to platform, so it has to run before the first exception that should be
 * worded this way.
 */
#include "session/storage_texts.h"

#include <cerrno>
#include <cstring>

#include "platform/error_report.h"
#include "session/program_texts.h"
#include "storage/file.h"

namespace storage_texts {

namespace {

// Shared by the Busy and HeaderBusy problems, so both give the same advice.
const char* const busy = "Baza jest używana na innym stanowisku. Spróbuj ponownie za chwilę.";

QString utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// The system's words for a failed step, or ours where the system has none.
QString stepText(const baza::Cause& cause)
{
    // The first two kinds are worded here, whatever systemText holds. The others use systemText as
    // it is, even when it is empty.
    switch (cause.kind) {
    case baza::Cause::Kind::PastEnd:
        return QStringLiteral("Próba odczytu poza końcem pliku.");
    case baza::Cause::Kind::NotRegularFile:
        return QStringLiteral("to nie jest zwykły plik");
    case baza::Cause::Kind::None:
    case baza::Cause::Kind::System:
        break;
    }
    return utf8(cause.systemText);
}

// Plainer words than the system's for the failures that a clerk meets.
std::optional<QString> plainWords(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Brak miejsca na dysku.");
    case EDQUOT:
        return QStringLiteral("Przekroczono przydział miejsca na dysku.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Brak uprawnień do zapisu.");
    case EROFS:
        return QStringLiteral("Dysk jest tylko do odczytu.");
    case ELOOP:
        return QStringLiteral("W folderze danych, w miejscu pliku roboczego programu, jest dowiązanie symboliczne; "
                              "program go nie użyje. Usuń je (albo poproś o to administratora).");
    case EIO:
        return QStringLiteral("Błąd odczytu lub zapisu dysku.");
    case ENOENT:
        return QStringLiteral("Nie ma takiego pliku lub folderu.");
    // No value tells the caller to fall back on the system's text.
    default:
        return std::nullopt;
    }
}

QString withCause(QStringView text, const baza::Cause& cause)
{
    QString result = text.toString();
    // An unknown cause adds nothing, not even the line break.
    if (cause.known())
        result += QLatin1Char('\n') + causeText(cause);
    return result;
}

} // namespace

QString readOnly()
{
    return QStringLiteral("Baza jest tylko do odczytu: nie można w niej niczego zapisać.");
}

QString causeText(int error, const std::string& systemText)
{
    // The errno wins over the text passed in: ENOSPC gives "Brak miejsca na dysku." whatever
    // systemText says.
    if (std::optional<QString> plain = plainWords(error))
        return *plain;
    // strerror is asked only when no text came along. Its result is copied at once, because a
    // later call may overwrite the buffer it points to.
    return utf8(systemText.empty() ? std::string(std::strerror(error)) : systemText);
}

QString causeText(const baza::Cause& cause)
{
    // Tested first, so a cause that names a closed file always shows that name. The reason after
    // it comes from stepText, so here even ENOSPC appears in the system's words, not in the
    // plainer ones.
    if (!cause.closedFile.empty())
        return QStringLiteral("Błąd pliku ") + utf8(cause.closedFile) + QStringLiteral(": ") + stepText(cause);
    // Empty text, so callers can append the result without testing it.
    if (!cause.known())
        return {};
    // A short read keeps the errno the file had before: the errnos with plainer words keep them then too.
    if (std::optional<QString> plain = plainWords(cause.error))
        return *plain;
    // Only a System cause goes to the overload that can ask strerror. A PastEnd cause with errno 0
    // has no plain words and ends in stepText as "Próba odczytu poza końcem pliku."; with EIO it
    // has already returned the disk error above.
    return cause.kind == baza::Cause::Kind::System ? causeText(cause.error, cause.systemText) : stepText(cause);
}

QString wording(const baza::Note& note)
{
    using baza::Problem;
    // Every case returns, so a problem without a case of its own falls to the general text after
    // the switch.
    switch (note.problem) {
    case Problem::ReadWrite:
        return withCause(program_texts::readWriteError, note.cause);
    // Shows the fixed text alone; unlike ReadWrite, it leaves the note's cause out.
    case Problem::Write:
        return program_texts::writeError.toString();
    case Problem::Full:
        return program_texts::databaseFull.toString();
    case Problem::Busy:
        return QString::fromUtf8(busy);
    case Problem::ReadOnly:
        return readOnly();
    case Problem::Missing:
        return QStringLiteral("Nie ma pliku bazy ") + utf8(note.path) +
               QStringLiteral(" (nie ma takiego pliku lub folderu): został usunięty, przeniesiony albo zmieniono jego "
                              "nazwę, albo folder danych jest teraz niedostępny. Nic nie zostało zapisane. Gdy plik "
                              "bazy wróci na swoje miejsce, spróbuj ponownie.");
    case Problem::BeingChanged:
        return QStringLiteral("Baza jest właśnie zmieniana na innym stanowisku. Spróbuj ponownie za chwilę.");
    case Problem::UnfinishedChange:
        return QStringLiteral("W bazie jest niedokończona zmiana (z dziennika zmian), której nie udało się teraz "
                              "dokończyć, więc baza nie zostanie odczytana ani zmieniona, dopóki to się nie uda. "
                              "Spróbuj ponownie za chwilę.\n") +
               causeText(note.cause);
    // Opens like ReadWrite, but here the change is kept in the journal and will still be
    // completed. The closing sentence has to stay, or the clerk would take the change for lost.
    case Problem::ChangePending:
        return program_texts::readWriteError.toString() + QLatin1Char('\n') + causeText(note.cause) +
               QStringLiteral("\nZmiana jest zachowana w dzienniku zmian obok bazy i zostanie dokończona przy "
                              "następnym odczycie bazy, na tym lub innym stanowisku, zanim ktokolwiek ją zobaczy.");
    case Problem::JournalSetAside:
        return QStringLiteral("Przy bazie leżał dziennik niedokończonej zmiany, który nie pasuje do niej (na przykład "
                              "baza została odtworzona z kopii albo dziennik pochodzi z innej bazy). Nie został "
                              "użyty: odłożono go jako ") +
               utf8(note.path) + QStringLiteral(". Baza jest używana taka, jaka jest.");
    case Problem::JournalNotUsable:
        return QStringLiteral("W folderze danych, w miejscu pliku dziennika zmian ") + utf8(note.path) +
               QStringLiteral(", jest folder, dowiązanie symboliczne albo plik specjalny. Program go nie użyje i do "
                              "czasu jego usunięcia nie może bezpiecznie zapisywać zmian w tej bazie. Usuń go (albo "
                              "poproś o to administratora).");
    // Says first that the request is saved, as CloseFailed does too: a message that began with the
    // failure could lead the clerk to enter the same request again.
    case Problem::NumberNotSaved:
        return QStringLiteral("Wniosek jest zapisany w bazie, ale nie udało się zapisać w niej numeru ostatniego "
                              "wniosku: etykieta ostatniego numeru może pokazywać wcześniejszy numer, dopóki nie "
                              "zostanie dodany następny wniosek.\n") +
               causeText(note.cause);
    case Problem::CloseFailed:
        return QStringLiteral("Wniosek jest zapisany w bazie, ale zamknięcie pliku bazy zgłosiło błąd:\n") +
               causeText(note.cause);
    case Problem::SchoolsBusy:
        return QStringLiteral("Lista szkół jest używana na innym stanowisku. Spróbuj ponownie za chwilę.");
    // arg() applies to the last literal only, so a "%1" within the path is left as it is. The
    // shift by 20 bits gives whole megabytes rounded down: 5767168 bytes, or 5.5 MB, is shown as
    // 5.
    case Problem::SchoolListTooLarge:
        return program_texts::readWriteError.toString() + QStringLiteral("\nPlik ") + utf8(note.path) +
               QStringLiteral(" ma %1 MB: to za dużo jak na listę szkół, więc nie został wczytany.")
                   .arg(note.size >> 20);
    case Problem::FileFailed:
        return causeText(note.cause);
    // Uses stepText, not causeText, so a refused read (EACCES) is not described with the plain
    // words about missing permission to write.
    case Problem::HeaderUnreadable:
        return QStringLiteral("Błąd odczytu pliku ") + utf8(note.path) + QStringLiteral(": ") + stepText(note.cause);
    case Problem::HeaderBusy:
        return QStringLiteral("Błąd odczytu pliku ") + utf8(note.path) + QStringLiteral(": ") + QString::fromUtf8(busy);
    }
    return program_texts::readWriteError.toString();
}

std::optional<QString> exceptionText(const std::exception& error)
{
    // The pointer form of dynamic_cast gives null for other exceptions instead of throwing, and it
    // also accepts classes derived from IoError.
    if (const auto* io = dynamic_cast<const baza::IoError*>(&error))
        return wording(io->note());
    return std::nullopt;
}

void installExceptionWording()
{
    platform::setExceptionWording(&exceptionText);
}

} // namespace storage_texts
