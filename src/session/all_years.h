// The search in every database of the data folder: the open one as the search page searches it, the others only
// read, under their shared lock, and only those that open with the open database's password. Nothing of another
// year is ever written, not even a journal that a crash left there.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/register_session.h"
#include "storage/record_mirror.h"
#include "storage/record_store.h"

namespace session {

// Why a database of the data folder was not searched, or not whole.
enum class NotSearched {
    // Its password is not the open database's (or the open one was logged in to as a guest).
    OtherPassword,
    // Its header could not be read, or is not a database's.
    Unreadable,
    // A change cut short waits in its journal: only a login to that year completes it.
    ChangePending,
    // Another PC held it past the wait.
    Busy,
    // Part of it could not be read: what was found is shown, more may be there.
    Part,
    // The clerk stopped the wait for another PC.
    Cancelled,
};

struct YearLeftOut
{
    // The database's file name ("2025.dbx").
    std::string fileName;
    NotSearched why = NotSearched::Unreadable;
};

struct YearsSearched
{
    // In the order of the file names.
    std::vector<YearLeftOut> leftOut;
    // How far the open database was read (its warnings were shown through its store's notices).
    baza::Walked own = baza::Walked::Nothing;
};

// An application found in the database named fileName, at position in its file.
using YearFoundHandler =
    std::function<void(const std::string& fileName, std::uint64_t position, const baza::RecordSummary& record)>;

// Searches the open database through ownStore (as the search page does) and then every other database of the data
// folder with the same criteria; the other years' notes are kept, each such year is named in leftOut instead.
YearsSearched searchAllYears(RegisterSession& session, const baza::StoreContext& ownStore,
                             const baza::SearchCriteria& criteria, const YearFoundHandler& found);

// An application of another year's database, read alone under its shared lock, after its password has been
// checked again; Missing when it is not there (or the database does not open with the password), Busy when it
// could not be read now (why says so).
struct OpenedElsewhere
{
    baza::OpenedRecord record;
    NotSearched why = NotSearched::Unreadable;
};
OpenedElsewhere openInYear(RegisterSession& session, const std::string& fileName, const baza::RecordKey& key,
                           std::optional<std::uint64_t> position);

// Why, in the clerk's words ("inne hasło").
QString reasonText(NotSearched why);
// The one line under the results that names what was not searched, or not whole; empty when every year was.
QString leftOutLine(const std::vector<YearLeftOut>& leftOut);
// The year a database is named after ("2025.dbx" gives "2025").
QString yearOf(const std::string& fileName);

} // namespace session
