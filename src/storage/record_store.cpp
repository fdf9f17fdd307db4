#include "record_store.h"

#include <algorithm>
#include <vector>

namespace baza {

namespace {

// Records read per system call: a full file is read in a few hundred calls instead of 65,536.
constexpr std::size_t chunkRecords = 512;

// Walks every whole record in file order. A trailing partial record counts as a failed read and is
// never handed over; a chunk whose read fails is skipped, so no record is made of bytes the file did not give.
// Returns whether every whole record was read.
template <typename Handle>
bool walkRecords(File& file, bool& failed, Handle&& handle)
{
    const std::int64_t size = file.size();
    if (size < 0) {
        failed = true;
        return false;
    }
    if (static_cast<std::uint64_t>(size) <= headerSize)
        return true;
    const std::uint64_t body = static_cast<std::uint64_t>(size) - headerSize;
    const std::uint64_t whole = body / recordSize;
    if (body % recordSize != 0)
        failed = true;
    bool complete = true;
    std::vector<RequestRecord> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(chunkRecords, whole)));
    for (std::uint64_t start = 0; start < whole; start += chunkRecords) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(chunkRecords, whole - start));
        if (!file.readAt(recordOffset(start), buffer.data(), count * recordSize)) {
            failed = true;
            complete = false;
            continue;
        }
        for (std::size_t i = 0; i < count; ++i)
            handle(start + i, buffer[i]);
    }
    return complete;
}

struct ScrambledKey
{
    explicit ScrambledKey(const RecordKey& key)
        : firstName(scrambleText(key.firstName))
        , lastName(scrambleText(key.lastName))
        , birthDate(scrambleText(key.birthDate))
        , school(scrambleText(key.school))
    {
    }

    bool matches(const RequestRecord& record) const
    {
        return storedEquals(record.firstName, firstName) && storedEquals(record.lastName, lastName)
               && storedEquals(record.birthDate, birthDate) && storedEquals(record.school, school);
    }

    std::string firstName, lastName, birthDate, school;
};

// Runs a read-only walk with the shared outer steps: open, walk, warning, checked close.
template <typename Handle>
bool walkOperation(const StoreContext& ctx, const char* warningText, Handle&& handle)
{
    File file(ctx.path, ctx.faults);
    bool failed = !file.open(File::Mode::ReadWrite);
    const bool complete = !failed && walkRecords(file, failed, handle);
    if (failed)
        ctx.notices.warning(warningText);
    file.close();
    return complete;
}

// readAll and searchRecords report every error as ok = false instead of raising it.
template <typename Handle>
bool handingWalk(const StoreContext& ctx, Handle&& handle)
{
    try {
        walkOperation(ctx, warningReadWrite, handle);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

DuplicateResult findDuplicate(const StoreContext& ctx, std::string_view firstName, std::string_view lastName,
                              std::string_view birthDate, std::string_view school, std::string_view numberText)
{
    const ScrambledKey key(RecordKey{std::string(firstName), std::string(lastName), std::string(birthDate),
                                     std::string(school)});
    const std::string number = scrambleText(numberText);
    DuplicateResult result;
    result.complete = walkOperation(ctx, warningWrite, [&](std::uint64_t index, const RequestRecord& record) {
        if (key.matches(record))
            result.personIndex = static_cast<long>(index);
        if (storedEquals(record.number, number))
            result.numberTaken = true;
    });
    return result;
}

bool appendRecord(const StoreContext& ctx, DatabaseHeader& header, const RequestRecord& record,
                  std::string_view numberText)
{
    File file(ctx.path, ctx.faults);
    bool failed = !file.open(File::Mode::ReadWrite);
    bool full = false;
    const std::int64_t size = file.size();
    if (size < 0)
        failed = true;
    if (!failed) {
        const std::uint64_t whole =
            static_cast<std::uint64_t>(size) <= headerSize ? 0 : (static_cast<std::uint64_t>(size) - headerSize) / recordSize;
        full = whole >= maxRecords;
        // A trailing partial record is written over, so every record stays at its position.
        if (!full && file.writeAt(recordOffset(whole), &record, recordSize)) {
            // The header follows only a stored record: it never names a number that the file lacks.
            DatabaseHeader updated = header;
            storePlain(updated.lastNumber, numberText);
            header = updated;
            failed = !file.writeAt(0, &updated, headerSize);
            failed = !file.sync() || failed;
        } else if (!full) {
            // A record written in part (a full disk) would stay behind as a partial last record.
            file.truncate(static_cast<std::uint64_t>(size));
            failed = true;
        }
    }
    if (full)
        ctx.notices.warning(warningFull);
    else if (failed)
        ctx.notices.warning(warningReadWrite);
    file.close();
    return !failed && !full;
}

std::optional<RequestRecord> readByKey(const StoreContext& ctx, const RecordKey& key)
{
    const ScrambledKey scrambled(key);
    std::optional<RequestRecord> found;
    walkOperation(ctx, warningWrite, [&](std::uint64_t, const RequestRecord& record) {
        if (scrambled.matches(record))
            found = record;
    });
    return found;
}

bool readAll(const StoreContext& ctx, const RecordHandler& handle)
{
    return handingWalk(ctx, [&](std::uint64_t, const RequestRecord& record) { handle(record); });
}

bool searchRecords(const StoreContext& ctx, const SearchCriteria& criteria, const RecordHandler& handle)
{
    const std::string lastName = scrambleText(criteria.lastName);
    const std::string firstName = scrambleText(criteria.firstName);
    const std::string school = scrambleText(criteria.school);
    const std::string birthDate = scrambleText(criteria.birthDate);
    const std::string number = scrambleText(criteria.number);
    const std::string status = scrambleText(criteria.status);
    const bool anyBirthDate = criteria.birthDate == "1980-01-01";
    return handingWalk(ctx, [&](std::uint64_t, const RequestRecord& record) {
        if (!criteria.lastName.empty() && !storedEquals(record.lastName, lastName))
            return;
        if (!criteria.firstName.empty() && !storedEquals(record.firstName, firstName))
            return;
        if (!criteria.school.empty() && !storedEquals(record.school, school))
            return;
        if (!anyBirthDate && !storedEquals(record.birthDate, birthDate))
            return;
        if (!criteria.number.empty() && !storedEquals(record.number, number))
            return;
        if (!criteria.status.empty() && !storedEquals(record.status, status))
            return;
        handle(record);
    });
}

bool updateByKey(const StoreContext& ctx, const RecordKey& key, std::string_view numberText,
                 const RecordValues& newValues, const std::function<void()>& onFailure)
{
    const ScrambledKey scrambled(key);
    const RequestRecord replacement = buildRecord(newValues, numberText);
    File file(ctx.path, ctx.faults);
    bool failed = !file.open(File::Mode::ReadWrite);
    bool written = false;
    if (!failed) {
        bool walkFailed = false;
        const bool complete = walkRecords(file, walkFailed, [&](std::uint64_t index, const RequestRecord& record) {
            if (!scrambled.matches(record))
                return;
            if (file.writeAt(recordOffset(index), &replacement, recordSize))
                written = true;
            else
                failed = true;
        });
        if (written && !file.sync())
            failed = true;
        // A damaged partial last record is warned about, but every whole record was read and each match was
        // rewritten: that save did not fail, and ending the program would not mend the file.
        if (walkFailed && complete && !failed)
            ctx.notices.warning(warningReadWrite);
        failed = failed || !complete;
    }
    if (failed) {
        ctx.notices.warning(warningReadWrite);
        if (onFailure)
            onFailure();
    }
    file.close();
    return written && !failed;
}

} // namespace baza
