/*
 * Walks the open database once, keeps the applications whose decision is blank, then sorts them
 * and counts the late ones. A guest is turned away before anything is read. For the others a
 * callback copies out of each record its position, its column texts still scrambled and its age in
 * days. WaitingList then hands that result out by row to printing and export; it holds only a
 * reference to the Waiting, which must therefore outlive it.
 */
#include "session/waiting_decisions.h"

#include <algorithm>
#include <numeric>

#include "platform/text_codec.h"
#include "session/record_fields.h"
#include "session/register_session.h"
#include "storage/field_table.h"

namespace session {

namespace {

// An empty text is blank too, since all_of is true for an empty range; so are fields made of
// spaces alone.
bool blank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

} // namespace

Waiting waitingForDecision(RegisterSession& session, const baza::StoreContext& store, const QDate& today, int limitDays)
{
    Waiting result;
    result.limitDays = limitDays;
    if (session.isGuest()) {
        result.refused = true;
        return result;
    }
    // The warnings object stands in for the store's own notices during the walk, so it must live
    // until outcome has read what it gathered.
    WalkWarnings warnings(store.notices, WalkWarnings::Mode::Show);
    const baza::Walked walked =
        baza::readAllIndexed(warnings.watching(store), [&](std::uint64_t position, const baza::RequestRecord& record) {
            if (!blank(baza::fieldText(record.decision)))
                return;
            WaitingApplication waiting;
            waiting.position = position;
            for (std::size_t column = 0; column < listedFields.size(); ++column)
                waiting.shown[column] = std::string(baza::storedOf(record, listedFields[column]));
            waiting.received = QDate::fromString(QString::fromLatin1(baza::fieldText(record.receivedDate)),
                                                 QStringLiteral("yyyy-MM-dd"));
            // Received on 1 March with today 15 April gives 45 days: with a limit of 45 that is
            // not yet past it, a day later it is. Without a valid date days stays -1 and pastLimit
            // false.
            if (waiting.received.isValid()) {
                waiting.days = static_cast<int>(waiting.received.daysTo(today));
                waiting.pastLimit = waiting.days > limitDays;
            }
            result.applications.push_back(std::move(waiting));
        });
    result.read = warnings.outcome(walked);
    // Oldest first; applications of one day in the order of the file, those without a date last.
    std::stable_sort(result.applications.begin(), result.applications.end(),
                     [](const WaitingApplication& a, const WaitingApplication& b) {
                         // Validity is compared first, so two dates are compared only when both
                         // are valid or both are not. Equal ones keep the order of the walk
                         // because the sort is stable.
                         if (a.received.isValid() != b.received.isValid())
                             return a.received.isValid();
                         return a.received < b.received;
                     });
    result.pastLimit = static_cast<int>(std::count_if(result.applications.begin(), result.applications.end(),
                                                      [](const WaitingApplication& a) { return a.pastLimit; }));
    return result;
}

QStringList waitingCaptions()
{
    // The order here must match waitingTexts, which fills the same three columns.
    return {fieldCaptions()[shownIndex(baza::Field::ReceivedDate)], QStringLiteral("Dni"),
            QStringLiteral("Po terminie")};
}

QStringList waitingTexts(const WaitingApplication& application)
{
    // Negative days give an empty text: both the -1 of a missing date and a date received later
    // than today.
    return {application.received.isValid() ? application.received.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
            application.days >= 0 ? QString::number(application.days) : QString(),
            application.pastLimit ? QStringLiteral("po terminie") : QString()};
}

platform::ReportRow WaitingList::texts(int row) const
{
    const WaitingApplication& application = m_waiting.applications[static_cast<std::size_t>(row)];
    platform::ReportRow texts;
    // The column texts were kept as stored, so they are unscrambled here, when a row is asked for,
    // and then converted for display.
    for (std::size_t column = 0; column < texts.size(); ++column)
        texts[column] = platform::fromStored(baza::scrambleText(application.shown[column]));
    return texts;
}

std::vector<int> WaitingList::entryRows() const
{
    // The entries are the rows themselves: the export finds each by its position in the file.
    std::vector<int> rows(m_waiting.applications.size());
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

std::optional<std::uint64_t> WaitingList::entryPosition(int entry) const
{
    return m_waiting.applications[static_cast<std::size_t>(entry)].position;
}

bool WaitingList::entryShows(int entry, const baza::RequestRecord& record) const
{
    // The comparison is made on stored bytes, without decoding. One differing column is enough to
    // say that the record no longer shows what the list showed.
    const WaitingApplication& application = m_waiting.applications[static_cast<std::size_t>(entry)];
    for (std::size_t column = 0; column < listedFields.size(); ++column)
        if (baza::storedOf(record, listedFields[column]) != application.shown[column])
            return false;
    return true;
}

QStringList WaitingList::leadingCaptions() const
{
    return waitingCaptions();
}

QStringList WaitingList::leadingTexts(int row) const
{
    return waitingTexts(m_waiting.applications[static_cast<std::size_t>(row)]);
}

} // namespace session
