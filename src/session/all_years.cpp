#include "session/all_years.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

#include "session/app_state.h"
#include "storage/database_file.h"
#include "storage/file.h"

namespace session {

namespace {

// Another year's database as the search reads it: no copy in memory, and a journal found there is left alone.
baza::StoreContext yearStore(const RegisterSession& session, const std::string& path, baza::StorageNotices& notes)
{
    baza::StoreContext store = session.store(notes);
    store.path = path;
    store.mirror = nullptr;
    store.settlesJournal = false;
    return store;
}

// Why the database at path is not to be read with the open database's password; nothing when it may be.
std::optional<NotSearched> refusal(const RegisterSession& session, const std::string& path)
{
    // A guest's login took no password that opened anything.
    if (session.isGuest())
        return NotSearched::OtherPassword;
    baza::DatabaseHeader header;
    try {
        baza::readHeader(path, header, session.place().faults, session.place().lockTimeoutMs);
    } catch (const baza::IoError& error) {
        return error.note().problem == baza::Problem::HeaderBusy ? NotSearched::Busy : NotSearched::Unreadable;
    } catch (...) {
        return NotSearched::Unreadable;
    }
    if (!baza::headerIsValid(header))
        return NotSearched::Unreadable;
    // Compared as the login compares what was typed: the open database's password is exactly what its login took.
    if (!baza::passwordMatches(header, baza::fieldText(session.header().password)))
        return NotSearched::OtherPassword;
    return std::nullopt;
}

bool said(const NoteCollector& notes, baza::Problem problem)
{
    for (const baza::Note& note : notes.notes)
        if (note.problem == problem)
            return true;
    return false;
}

// How far a walk of a database got, as the line under the results says it; nothing for a whole walk.
std::optional<NotSearched> shortOf(baza::Walked walked, const NoteCollector& notes)
{
    switch (walked) {
    case baza::Walked::Whole:
        return std::nullopt;
    case baza::Walked::Part:
        return NotSearched::Part;
    case baza::Walked::Cancelled:
        return NotSearched::Cancelled;
    case baza::Walked::Nothing:
        break;
    }
    if (said(notes, baza::Problem::BeingChanged) || said(notes, baza::Problem::UnfinishedChange))
        return NotSearched::ChangePending;
    if (said(notes, baza::Problem::Busy))
        return NotSearched::Busy;
    return NotSearched::Unreadable;
}

} // namespace

QString reasonText(NotSearched why)
{
    switch (why) {
    case NotSearched::OtherPassword:
        return QStringLiteral("inne hasło");
    case NotSearched::ChangePending:
        return QStringLiteral("czeka w niej niedokończona zmiana");
    case NotSearched::Busy:
        return QStringLiteral("używana na innym stanowisku");
    case NotSearched::Cancelled:
        return QStringLiteral("przerwano czekanie");
    case NotSearched::Part:
    case NotSearched::Unreadable:
        break;
    }
    return QStringLiteral("nie udało się odczytać");
}

QString yearOf(const std::string& fileName)
{
    QString name = QFile::decodeName(QByteArray::fromStdString(fileName));
    if (name.endsWith(QStringLiteral(".dbx"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

YearsSearched searchAllYears(RegisterSession& session, const baza::StoreContext& ownStore,
                             const baza::SearchCriteria& criteria, const YearFoundHandler& found)
{
    YearsSearched result;
    const std::string& own = session.place().databaseFileName;
    for (const std::string& name : listDatabases(session.place().dataDir)) {
        const auto handOver = [&](std::uint64_t position, const baza::RecordSummary& record) {
            found(name, position, record);
        };
        NoteCollector notes;
        std::optional<NotSearched> why;
        if (name == own) {
            result.own = session.search(ownStore, criteria, handOver);
            // Its warnings were shown as the search page shows them; only a walk cut short is named.
            if (result.own == baza::Walked::Nothing)
                why = NotSearched::Busy;
            else if (result.own != baza::Walked::Whole)
                why = shortOf(result.own, notes);
        } else {
            const std::string path = session.place().dataDir + name;
            why = refusal(session, path);
            if (!why)
                why = shortOf(baza::searchSummaries(yearStore(session, path, notes), criteria, handOver), notes);
        }
        if (why)
            result.leftOut.push_back({name, *why});
        if (why == NotSearched::Cancelled)
            break;
    }
    return result;
}

OpenedElsewhere openInYear(RegisterSession& session, const std::string& fileName, const baza::RecordKey& key,
                           std::optional<std::uint64_t> position)
{
    OpenedElsewhere result;
    // Only a name that the data folder lists, never a path made of what a row carries.
    const std::vector<std::string> names = listDatabases(session.place().dataDir);
    if (std::find(names.begin(), names.end(), fileName) == names.end())
        return result;
    const std::string path = session.place().dataDir + fileName;
    if (const std::optional<NotSearched> why = refusal(session, path)) {
        result.why = *why;
        if (*why == NotSearched::Busy)
            result.record.status = baza::OpenStatus::Busy;
        return result;
    }
    NoteCollector notes;
    try {
        result.record = baza::openRecord(yearStore(session, path, notes), key, position);
    } catch (...) {
        result.record.status = baza::OpenStatus::Busy;
    }
    if (result.record.status == baza::OpenStatus::Busy)
        result.why = shortOf(baza::Walked::Nothing, notes).value_or(NotSearched::Unreadable);
    return result;
}

QString leftOutLine(const std::vector<YearLeftOut>& leftOut)
{
    QStringList notSearched;
    QStringList inPart;
    for (const YearLeftOut& year : leftOut) {
        if (year.why == NotSearched::Part)
            inPart.append(yearOf(year.fileName));
        else
            notSearched.append(QStringLiteral("%1 (%2)").arg(yearOf(year.fileName), reasonText(year.why)));
    }
    QStringList sentences;
    if (!notSearched.isEmpty())
        sentences.append(QStringLiteral("Nie przeszukano: %1.").arg(notSearched.join(QStringLiteral(", "))));
    if (!inPart.isEmpty())
        sentences.append(QStringLiteral("Przeszukano tylko część bazy (nie udało się odczytać całej): %1.")
                             .arg(inPart.join(QStringLiteral(", "))));
    return sentences.join(QLatin1Char(' '));
}

} // namespace session
