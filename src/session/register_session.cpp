#include "session/register_session.h"

#include "platform/text_codec.h"
#include "session/daily_copy.h"
#include "session/value_counts.h"
#include "storage/database_file.h"
#include "storage/file.h"

namespace session {

namespace {

QStringList shownNames(const std::vector<std::string>& names)
{
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& name : names)
        shown.append(platform::fromStored(name));
    return shown;
}

// Runs body with a collector of storage's notes; the notes and any error raised go into outcome.
template <typename Outcome, typename Body> void collecting(Outcome& outcome, Body&& body)
{
    NoteCollector notes;
    try {
        body(static_cast<baza::StorageNotices&>(notes));
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    outcome.notes = std::move(notes.notes);
}

bool sameKey(const baza::RecordKey& a, const baza::RecordKey& b)
{
    return a.firstName == b.firstName && a.lastName == b.lastName && a.birthDate == b.birthDate && a.school == b.school;
}

} // namespace

RegisterSession::RegisterSession(const Place& place, Access access)
    : m_place(place)
    , m_access(access)
{
}

RegisterSession::~RegisterSession()
{
    if (m_dayCopy.joinable())
        m_dayCopy.join();
}

Login RegisterSession::logIn(const Place& place, const std::string& password)
{
    Login result;
    if (place.databaseFileName.empty())
        return result;
    const std::string path = place.databasePath();
    baza::DatabaseHeader header;
    try {
        baza::readHeader(path, header, place.faults, place.lockTimeoutMs);
    } catch (...) {
        result.outcome = LoginOutcome::Unreadable;
        result.failure = std::current_exception();
        return result;
    }
    // A database that may only be read is still logged in to and searched; saves are refused at once.
    result.readOnly = !baza::isWritable(path);
    result.folderReadOnly = !result.readOnly && !baza::canCreateBeside(path);
    if (!baza::headerIsValid(header)) {
        result.outcome = LoginOutcome::Damaged;
        return result;
    }
    const bool clerk = baza::passwordMatches(header, password);
    std::unique_ptr<RegisterSession> session(new RegisterSession(place, clerk ? Access::Full : Access::Guest));
    session->m_header = header;
    session->m_readOnly = result.readOnly;
    session->m_folderReadOnly = result.folderReadOnly;
    if (!clerk) {
        // The guest keeps the chosen database for searching, but gets no school list.
        result.outcome = LoginOutcome::WrongPassword;
        result.session = std::move(session);
        return result;
    }
    const SchoolsRead schools = session->readSchools();
    result.notes = schools.notes;
    result.failure = schools.failure;
    if (schools.failure)
        result.outcome = LoginOutcome::SchoolListFailed;
    // Another PC saving the list for longer than the wait: the list is read again when it is next needed.
    else if (!schools.load.ok && !schools.load.busy)
        result.outcome = LoginOutcome::SchoolListUnreadable;
    else
        result.outcome = LoginOutcome::LoggedIn;
    result.session = std::move(session);
    return result;
}

Refusal RegisterSession::mayAdd() const
{
    if (isGuest())
        return Refusal::Guest;
    return m_readOnly ? Refusal::ReadOnly : Refusal::None;
}

Refusal RegisterSession::mayChange() const
{
    const Refusal add = mayAdd();
    if (add != Refusal::None)
        return add;
    return m_folderReadOnly ? Refusal::FolderReadOnly : Refusal::None;
}

Refusal RegisterSession::mayChangeSchools() const
{
    return mayAdd();
}

void RegisterSession::setReadOnly(bool readOnly, bool folderReadOnly)
{
    if (readOnly == m_readOnly && folderReadOnly == m_folderReadOnly)
        return;
    m_readOnly = readOnly;
    m_folderReadOnly = folderReadOnly;
    emit accessChanged();
}

QString RegisterSession::lastNumber() const
{
    return platform::fromStored(baza::plainText(m_header.lastNumber));
}

baza::StoreContext RegisterSession::store(baza::StorageNotices& notices) const
{
    baza::StoreContext context{m_place.databasePath(), notices, m_place.faults};
    context.lockTimeoutMs = m_place.lockTimeoutMs;
    context.wait = m_wait;
    context.mirror = m_mirror.get();
    return context;
}

baza::StoreContext RegisterSession::quietStore(baza::StorageNotices& notices) const
{
    baza::StoreContext quiet = store(notices);
    quiet.faults = nullptr;
    quiet.lockTimeoutMs = 200;
    quiet.wait = nullptr;
    return quiet;
}

RegisterSession::Hold::Hold(RegisterSession& session)
    : m_session(session)
{
    ++m_session.m_holds;
}

RegisterSession::Hold::~Hold()
{
    if (--m_session.m_holds == 0)
        m_session.announce(false, false);
}

void RegisterSession::announce(bool records, bool number)
{
    if (number)
        emit lastNumberChanged(lastNumber());
    m_recordsPending = m_recordsPending || records;
    if (m_holds == 0 && std::exchange(m_recordsPending, false))
        emit recordsChanged();
}

Added RegisterSession::add(const baza::RequestRecord& record, std::string_view number)
{
    Added result;
    result.refused = mayAdd();
    if (result.refused != Refusal::None)
        return result;
    // The duplicate check and the append run under one lock of the file, so no other PC can store the same child
    // or number in between.
    collecting(result, [&](baza::StorageNotices& notes) {
        result.result = baza::addRecord(store(notes), m_header, record, number);
    });
    if (result.failure) {
        // Also after a failure raised half-way, the list and the label follow the file.
        readLastNumberQuietly();
        announce(true, true);
        return result;
    }
    if (!result.result.lastNumber.empty())
        baza::storePlain(m_header.lastNumber, result.result.lastNumber);
    m_savedSinceDayCopy = m_savedSinceDayCopy || result.result.outcome == baza::AddOutcome::Added;
    // Only a save that the file refused (another PC holds it) changed nothing, and reading the file again would
    // wait for the same lock and say so a second time. Otherwise the header is read again: the number that the add
    // hands back is the one it meant to write, and a header write that failed left the file's older one.
    const bool mayHaveChanged = result.result.outcome != baza::AddOutcome::Refused;
    if (mayHaveChanged)
        readLastNumberQuietly();
    announce(mayHaveChanged, true);
    return result;
}

Opened RegisterSession::open(const baza::RecordKey& key, std::optional<std::uint64_t> position)
{
    Opened result;
    if (isGuest()) {
        result.record.status = baza::OpenStatus::Missing;
        return result;
    }
    collecting(result,
               [&](baza::StorageNotices& notes) { result.record = baza::openRecord(store(notes), key, position); });
    // The file changed since the list was filled: the list shows it again.
    if (result.record.status == baza::OpenStatus::Missing)
        announce(true, false);
    return result;
}

CheckedKey RegisterSession::checkKey(const baza::RecordKey& openedKey, const baza::RecordKey& newKey,
                                     std::string_view number)
{
    CheckedKey result;
    if (sameKey(openedKey, newKey))
        return result;
    baza::DuplicateResult found;
    collecting(result, [&](baza::StorageNotices& notes) {
        found = baza::findDuplicate(store(notes), newKey.firstName, newKey.lastName, newKey.birthDate, newKey.school,
                                    number);
    });
    if (found.personIndex >= 0)
        result.check = KeyCheck::Taken;
    else if (!found.complete)
        result.check = KeyCheck::Unknown;
    return result;
}

Changed RegisterSession::change(const baza::RecordKey& key, const baza::RequestRecord& opened, std::string_view number,
                                const baza::RecordValues& newValues)
{
    Changed result;
    result.refused = mayChange();
    if (result.refused != Refusal::None)
        return result;
    // The store checks, under the file's lock, that nobody changed the application since it was opened.
    collecting(result, [&](baza::StorageNotices& notes) {
        result.outcome = baza::changeRecord(store(notes), key, opened, number, newValues, {});
    });
    using baza::ChangeOutcome;
    // A change completed from the journal is saved as well.
    m_savedSinceDayCopy =
        m_savedSinceDayCopy || result.outcome == ChangeOutcome::Changed || result.outcome == ChangeOutcome::Pending;
    const bool listAgain = result.outcome == ChangeOutcome::Changed || result.outcome == ChangeOutcome::Pending ||
                           result.outcome == ChangeOutcome::ChangedElsewhere ||
                           result.outcome == ChangeOutcome::Vanished;
    announce(listAgain, false);
    return result;
}

baza::Walked RegisterSession::listRows(baza::StoreContext store, const baza::SummaryHandler& handle)
{
    const baza::Walked walked = baza::listSummaries(store, handle);
    // The copy in memory counts the values that the form offers, so they cost no walk of their own; a list that did
    // not read the whole file replaces nothing.
    if (walked == baza::Walked::Whole && m_mirror->valid()) {
        ValueCounts decisions;
        ValueCounts reasons;
        m_mirror->countValues(baza::Field::Decision,
                              [&](std::string_view stored, int times) { decisions.add(stored, times); });
        m_mirror->countValues(baza::Field::ExamReason,
                              [&](std::string_view stored, int times) { reasons.add(stored, times); });
        QStringList usedDecisions = decisions.values();
        QStringList usedReasons = reasons.values();
        if (usedDecisions != m_usedDecisions || usedReasons != m_usedReasons) {
            m_usedDecisions = std::move(usedDecisions);
            m_usedReasons = std::move(usedReasons);
            emit usedValuesChanged();
        }
    }
    return walked;
}

QStringList RegisterSession::usedValues(baza::Field field) const
{
    if (field == baza::Field::Decision)
        return m_usedDecisions;
    if (field == baza::Field::ExamReason)
        return m_usedReasons;
    return {};
}

baza::Walked RegisterSession::search(baza::StoreContext store, const baza::SearchCriteria& criteria,
                                     const baza::SummaryHandler& handle)
{
    return baza::searchSummaries(store, criteria, handle);
}

Exported RegisterSession::exportList(const ListedRows& rows)
{
    Exported result;
    result.refused = isGuest() ? Refusal::Guest : Refusal::None;
    if (result.refused != Refusal::None)
        return result;
    // The export keeps storage's notes for its own failure text.
    NoteCollector kept;
    result.csv = listCsv(store(kept), rows);
    return result;
}

Counted RegisterSession::statistics(const QString& databaseYear)
{
    Counted result;
    result.refused = isGuest() ? Refusal::Guest : Refusal::None;
    if (result.refused != Refusal::None)
        return result;
    NoteCollector kept;
    result.statistics = computeStatistics(store(kept), databaseYear);
    return result;
}

void RegisterSession::refreshLastNumber()
{
    if (isGuest())
        return;
    const std::string before = baza::plainText(m_header.lastNumber);
    readLastNumberQuietly();
    announce(false, baza::plainText(m_header.lastNumber) != before);
}

void RegisterSession::followFiles()
{
    if (isGuest() || m_holds > 0)
        return;
    NoteCollector ignored;
    const baza::Followed followed = baza::followChanges(quietStore(ignored));
    if (!followed.lastNumber.empty() && followed.lastNumber != baza::plainText(m_header.lastNumber)) {
        baza::storePlain(m_header.lastNumber, followed.lastNumber);
        emit lastNumberChanged(lastNumber());
    }
    if (followed.changed)
        emit recordsChangedElsewhere();
    baza::FileState schools;
    const bool listThere = baza::stateOfFile(m_place.schoolListPath(), schools);
    if (listThere && m_schoolsSeen && *m_schoolsSeen == schools)
        return;
    if (!listThere && !m_schoolsSeen)
        return;
    // Read again quietly: a list that cannot be read now keeps what this PC has, and is looked at next time.
    NoteCollector notes;
    baza::SchoolLoad load;
    try {
        if (listThere)
            load = baza::loadSchools(m_place.schoolListPath(), notes, nullptr, 200);
    } catch (const std::exception&) {
        return;
    }
    if (listThere && (!load.ok || load.busy))
        return;
    m_schoolsSeen = listThere ? std::optional<baza::FileState>(schools) : std::nullopt;
    const QStringList names = shownNames(load.names);
    if (names == m_schools.names())
        return;
    m_schools.setNames(names);
    emit schoolsChanged();
}

void RegisterSession::readLastNumberQuietly()
{
    // Only a hint: a file that cannot be read now leaves the number as it is, and no file step of the test seam is
    // spent on it.
    NoteCollector ignored;
    if (const std::optional<std::string> number = baza::readLastNumber(quietStore(ignored)))
        baza::storePlain(m_header.lastNumber, *number);
}

SchoolsRead RegisterSession::readSchools()
{
    SchoolsRead result;
    const std::string path = m_place.schoolListPath();
    if (!baza::pathExists(path)) {
        m_schools.setNames({});
        emit schoolsChanged();
        return result;
    }
    collecting(result, [&](baza::StorageNotices& notes) {
        result.load = baza::loadSchools(path, notes, m_place.faults, m_place.lockTimeoutMs);
    });
    if (result.failure) {
        result.load.ok = false;
        return result;
    }
    m_schools.setNames(shownNames(result.load.names));
    m_schools.setUnread(result.load.busy);
    emit schoolsChanged();
    return result;
}

const QStringList& RegisterSession::schoolNames()
{
    if (m_schools.isUnread())
        readSchools();
    return m_schools.names();
}

SchoolsChanged RegisterSession::changeSchools(const std::function<bool(SchoolNames&)>& change)
{
    SchoolsChanged result;
    result.refused = mayChangeSchools();
    if (result.refused != Refusal::None)
        return result;
    // The change is made to the list as the file holds it now, so what other PCs changed meanwhile stays.
    const baza::SchoolEdit edit = [&](std::vector<std::string>& names) {
        SchoolNames list;
        list.setNames(shownNames(names));
        if (!change(list))
            return false;
        names.clear();
        for (const QString& name : list.names())
            names.push_back(platform::toStored(name));
        return true;
    };
    baza::SchoolChange changed;
    collecting(result, [&](baza::StorageNotices& notes) {
        changed = baza::changeSchools(m_place.schoolListPath(), edit, notes, m_place.faults, m_place.lockTimeoutMs);
    });
    result.outcome = changed.outcome;
    m_savedSinceDayCopy = m_savedSinceDayCopy || changed.outcome == baza::SchoolChangeOutcome::Saved;
    if (changed.outcome == baza::SchoolChangeOutcome::Saved ||
        changed.outcome == baza::SchoolChangeOutcome::NotApplied) {
        m_schools.setNames(shownNames(changed.names));
        emit schoolsChanged();
    }
    return result;
}

void RegisterSession::startDayCopy(const QDate& today)
{
    finishDayCopy();
    m_dayCopy = std::thread([this, today, dataDir = m_place.dataDir, fileName = m_place.databaseFileName] {
        DayCopy result;
        try {
            result.warning = backUpToday(dataDir, fileName, today);
        } catch (const std::exception& error) {
            result.warning = QStringLiteral("Nie udało się zrobić dzisiejszej kopii zapasowej: %1\n"
                                            "Dane w bazie nie zostały naruszone, można dalej pracować.")
                                 .arg(QString::fromLocal8Bit(error.what()));
        }
        {
            const std::lock_guard<std::mutex> lock(m_dayCopyLock);
            m_dayCopyResult = std::move(result);
        }
        // Told in the window's thread; a session gone by then takes the call with it.
        QMetaObject::invokeMethod(this, &RegisterSession::finishDayCopy, Qt::QueuedConnection);
    });
}

void RegisterSession::finishDayCopy()
{
    // Called in the window's thread only; the copy's thread ends right after it posts this call, so the wait is
    // the rest of the copy at most.
    if (m_dayCopy.joinable())
        m_dayCopy.join();
    std::optional<DayCopy> result;
    {
        const std::lock_guard<std::mutex> lock(m_dayCopyLock);
        result.swap(m_dayCopyResult);
    }
    if (result)
        emit dayCopied(result->warning);
}

DayCopy RegisterSession::copyTodaysWork(const QDate& today,
                                        const std::function<void(std::uint64_t, std::uint64_t)>& progress)
{
    finishDayCopy();
    if (!m_savedSinceDayCopy)
        return {};
    DayCopy result{backUpTodaysWork(m_place.dataDir, m_place.databaseFileName, today, progress)};
    if (result.warning.isEmpty())
        m_savedSinceDayCopy = false;
    return result;
}

} // namespace session
