// The six operations on the applications of the open database. Each opens the file, walks it and closes it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "file.h"
#include "notices.h"
#include "records.h"

namespace baza {

// What every operation works on: the database file, where to show warnings, and the test seam.
struct StoreContext
{
    std::string path;
    StorageNotices& notices;
    FaultPlan* faults = nullptr;
};

struct RecordKey
{
    std::string firstName;
    std::string lastName;
    std::string birthDate;
    std::string school;
};

struct SearchCriteria
{
    std::string lastName;
    std::string firstName;
    std::string school;
    std::string birthDate = "1980-01-01";
    std::string number;
    std::string status;
};

struct DuplicateResult
{
    long personIndex = -1;
    bool numberTaken = false;
    // False when some whole record could not be read, so a duplicate may have been missed.
    bool complete = true;
};

using RecordHandler = std::function<void(const RequestRecord&)>;

inline constexpr const char* warningWrite = "Blad zapisu ! ";
inline constexpr const char* warningReadWrite = "Blad zapisu/odczytu ! ";
inline constexpr const char* warningFull = "Baza jest pełna: nie można dodać więcej wniosków. Utwórz nową bazę !";

DuplicateResult findDuplicate(const StoreContext& ctx, std::string_view firstName, std::string_view lastName,
                              std::string_view birthDate, std::string_view school, std::string_view numberText);
bool appendRecord(const StoreContext& ctx, DatabaseHeader& header, const RequestRecord& record,
                  std::string_view numberText);
std::optional<RequestRecord> readByKey(const StoreContext& ctx, const RecordKey& key);
bool readAll(const StoreContext& ctx, const RecordHandler& handle);
bool searchRecords(const StoreContext& ctx, const SearchCriteria& criteria, const RecordHandler& handle);
// onFailure runs after the warning when a step failed (the register window closes there).
bool updateByKey(const StoreContext& ctx, const RecordKey& key, std::string_view numberText,
                 const RecordValues& newValues, const std::function<void()>& onFailure);

} // namespace baza
