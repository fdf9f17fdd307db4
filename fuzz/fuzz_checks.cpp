/*
 * Checks storage operations by comparing them with a second, simpler reading of the same bytes.
 * Each check writes its input to a path, works out from the raw bytes what the operation must
 * return, hand over, note and leave on disk, then runs it and returns the first difference as
 * text. Layout splits the bytes into whole records and a partial tail, plainAt reads fields out of
 * them, and the expected results are built on those two. One CountingNotices serves a series of
 * walks, so it has to be reset before each operation. runOrTrap turns a non-empty text into a
 * trap.
 */
#include "fuzz_checks.h"

#include "storage/database_file.h"
#include "storage/record_store.h"
#include "storage/school_list.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace fuzzing {

namespace {

using baza::headerSize;
using baza::recordSize;
using baza::RequestRecord;

// Keeps a count and only the last problem. That is enough for warned(), which accepts either no
// note or exactly one.
class CountingNotices : public baza::StorageNotices
{
public:
    void note(const baza::Note& note) override
    {
        ++m_notes;
        m_lastProblem = note.problem;
    }
    // Assigning a fresh object restores every field to its initializer, so a field added later is
    // reset too if it has one.
    void reset() { *this = CountingNotices(); }

    int m_notes = 0;
    // The starting value means nothing while m_notes is 0. warned() compares it only after exactly
    // one note, though its failure text prints it in any case.
    baza::Problem m_lastProblem = baza::Problem::ReadWrite;
};

// Removes the folder and what is left in it when the process ends normally.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvel-fuzz-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of pattern, and
        // the folder's real name is known only after the call.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
        // The slash at the end lets scratchFile append a bare file name.
        m_path = pattern + "/";
    }
    // Uses the error_code form of remove_all, so that a failed removal is dropped instead of
    // throwing out of a destructor.
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the same folder a second time, while the other object may still be using
    // it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Plain POSIX calls: the checks must not depend on the storage code they check to set a file up.
bool writeFile(const std::string& path, std::string_view bytes)
{
    // O_TRUNC matters because the same path is written again for one input after another: a
    // shorter input would otherwise keep the tail of a longer one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    // write may take fewer bytes than it was offered, so the loop goes on from done until all are
    // out. An empty input skips the loop and leaves an empty file.
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal arrived before anything was written: try the same bytes again.
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    // close stands first so that it runs even after a failed write. Its result counts too, since a
    // file system may report a write error only at that point.
    return ::close(fd) == 0 && done == bytes.size();
}

// Gives what could be read: a file that does not open yields an empty string and a read error ends
// the text early. Callers notice either one only as a difference from the bytes they expect.
std::string readFile(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// A view, not a copy: the object must outlive it, and later changes to the object show through it.
std::string_view asBytes(const void* data, std::size_t size)
{
    return {static_cast<const char*>(data), size};
}

// Where a field lies in a record and how many characters it holds.
struct Field
{
    std::size_t offset;
    std::size_t capacity;
};

// Offsets and capacities come from RequestRecord itself, so these constants follow a change of its
// layout. The offset is that of the length byte, and the text starts one byte after it.
constexpr Field firstNameField{offsetof(RequestRecord, firstName), decltype(RequestRecord::firstName)::capacity};
constexpr Field lastNameField{offsetof(RequestRecord, lastName), decltype(RequestRecord::lastName)::capacity};
constexpr Field birthDateField{offsetof(RequestRecord, birthDate), decltype(RequestRecord::birthDate)::capacity};
constexpr Field schoolField{offsetof(RequestRecord, school), decltype(RequestRecord::school)::capacity};
constexpr Field numberField{offsetof(RequestRecord, number), decltype(RequestRecord::number)::capacity};
constexpr Field statusField{offsetof(RequestRecord, status), decltype(RequestRecord::status)::capacity};

// The plain text of a field in raw bytes: its length byte, never more than its capacity, then unscrambled.
std::string plainAt(std::string_view raw, Field field)
{
    // The cast to an unsigned byte keeps lengths above 127 from turning negative and then into a
    // huge size. With a capacity of 20, a length byte of 200 is cut to 20, while one of 7 stays 7.
    const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(raw[field.offset]), field.capacity);
    return baza::scrambleText(raw.substr(field.offset + 1, length));
}

// What the file's size says about its records.
struct Layout
{
    // The comparison with headerSize comes before the unsigned subtraction, which would wrap for a
    // file shorter than the header. Such a file has no whole record and no partial one either. A
    // header, two records and 5 more bytes give whole = 2 and partial = true.
    explicit Layout(std::string_view bytes)
        : file(bytes)
        , whole(bytes.size() <= headerSize ? 0 : (bytes.size() - headerSize) / recordSize)
        , partial(bytes.size() > headerSize && (bytes.size() - headerSize) % recordSize != 0)
    {
    }

    // The index must be below whole: at or past it, substr gives a short view or throws.
    std::string_view record(std::size_t index) const { return file.substr(baza::recordOffset(index), recordSize); }

    // Borrowed: the bytes given to the constructor must outlive the Layout and every record view
    // taken from it.
    std::string_view file;
    std::size_t whole;
    bool partial;
};

// The values are given by position, so their order has to stay that of RecordKey.
baza::RecordKey keyOf(std::string_view record)
{
    return {plainAt(record, firstNameField), plainAt(record, lastNameField), plainAt(record, birthDateField),
            plainAt(record, schoolField)};
}

// Compares the plain texts up to their lengths, so leftover bytes behind a short text do not
// count. Two records with different raw bytes can therefore have the same key.
bool keyMatches(std::string_view record, const baza::RecordKey& key)
{
    return plainAt(record, firstNameField) == key.firstName && plainAt(record, lastNameField) == key.lastName &&
           plainAt(record, birthDateField) == key.birthDate && plainAt(record, schoolField) == key.school;
}

// The reference for a search. A criterion equal to its "any" value lets every record through, and
// any other must equal the whole field, with no wildcards and no partial match. For the birth date
// "any" is 1980-01-01, so an empty birth date is a real criterion that only records with an empty
// date meet.
bool criteriaMatch(std::string_view record, const baza::SearchCriteria& c)
{
    const auto passes = [&](const std::string& criterion, Field field, const char* any) {
        return criterion == any || plainAt(record, field) == criterion;
    };
    return passes(c.lastName, lastNameField, "") && passes(c.firstName, firstNameField, "") &&
           passes(c.school, schoolField, "") && passes(c.birthDate, birthDateField, "1980-01-01") &&
           passes(c.number, numberField, "") && passes(c.status, statusField, "");
}

// A key no stored record can hold: its first name is longer than the field.
const baza::RecordKey impossibleKey{std::string(21, 'X'), "", "", ""};

// expected: the one note the operation gives, or none.
std::string warned(const char* operation, const CountingNotices& notices, std::optional<baza::Problem> expected)
{
    if (!expected && notices.m_notes == 0)
        return {};
    // Both the count and the problem must agree: one Write note where ReadWrite is due is a
    // failure, and so are two correct notes.
    if (expected && notices.m_notes == 1 && notices.m_lastProblem == *expected)
        return {};
    return std::string(operation) + ": " + std::to_string(notices.m_notes) + " notes, the last of problem " +
           std::to_string(static_cast<int>(notices.m_lastProblem)) + ", expected " +
           (expected ? "one of problem " + std::to_string(static_cast<int>(*expected)) : "none");
}

// The one note of a walk over a file whose last record is partial.
std::optional<baza::Problem> partialNote(const Layout& layout, baza::Problem problem)
{
    // The problem is a parameter because the operations differ: ReadWrite is expected from
    // readAll, searchRecordsIndexed and changeRecord, Write from findDuplicate, openRecord and
    // addRecord.
    return layout.partial ? std::optional<baza::Problem>(problem) : std::nullopt;
}

// How far a walk of a file that opens gets: every whole record, and the partial last one lost.
baza::Walked expectedWalk(const Layout& layout)
{
    return layout.partial ? baza::Walked::Part : baza::Walked::Whole;
}

std::string walkedWrong(const char* operation, baza::Walked walked, const Layout& layout)
{
    if (walked == expectedWalk(layout))
        return {};
    return std::string(operation) + ": walked " + std::to_string(static_cast<int>(walked)) + ", expected " +
           std::to_string(static_cast<int>(expectedWalk(layout)));
}

// The keys the walks look for: those of the file's first and last records, so that matches happen, the empty
// key, and one that cannot match.
std::vector<baza::RecordKey> keysFor(const Layout& layout)
{
    // The empty key matches only records whose four key fields are all empty.
    std::vector<baza::RecordKey> keys{impossibleKey, baza::RecordKey{}};
    // Without this test whole - 1 would wrap for a file with no records. With a single record the
    // same key goes in twice, which only repeats a check.
    if (layout.whole > 0) {
        keys.push_back(keyOf(layout.record(0)));
        keys.push_back(keyOf(layout.record(layout.whole - 1)));
    }
    return keys;
}

std::vector<baza::SearchCriteria> criteriaFor(const Layout& layout)
{
    // The first of the three keeps the defaults of SearchCriteria.
    std::vector<baza::SearchCriteria> all(3);
    // Longer than the field, so no record can match it.
    all[1].lastName = std::string(21, 'X');
    // Not the "any" date: this one asks for records whose birth date is empty.
    all[2].birthDate = "";
    // Taken literally by criteriaMatch, so a search that treated the star as a wildcard would show
    // up as a difference.
    all[2].number = "*";
    if (layout.whole > 0) {
        const std::string_view first = layout.record(0);
        const std::string_view last = layout.record(layout.whole - 1);
        // whole / 2 is below whole for any count from 1 up: one record gives index 0, three give
        // index 1.
        const std::string_view middle = layout.record(layout.whole / 2);
        baza::SearchCriteria byName;
        byName.lastName = plainAt(first, lastNameField);
        byName.firstName = plainAt(first, firstNameField);
        baza::SearchCriteria bySchool;
        bySchool.school = plainAt(last, schoolField);
        bySchool.birthDate = plainAt(last, birthDateField);
        baza::SearchCriteria byNumber;
        byNumber.number = plainAt(middle, numberField);
        byNumber.status = plainAt(middle, statusField);
        // A field taken from a record may be empty and then means "any" for its criterion. The
        // expected matches grow in the same way, because criteriaMatch reads the same criteria.
        all.insert(all.end(), {byName, bySchool, byNumber});
    }
    return all;
}

// Compares how far the walk got, then the records, then the notes, and reports the first of these
// that is wrong.
std::string checkReadAll(const baza::StoreContext& ctx, const Layout& layout, CountingNotices& notices)
{
    std::vector<RequestRecord> handed;
    notices.reset();
    const baza::Walked walked = baza::readAll(ctx, [&](const RequestRecord& record) { handed.push_back(record); });
    if (std::string problem = walkedWrong("readAll", walked, layout); !problem.empty())
        return problem;
    // The expected indexes are 0 to whole - 1 in file order, so a record that is skipped, repeated
    // or out of order is a difference.
    std::vector<std::size_t> indexes(layout.whole);
    for (std::size_t i = 0; i < layout.whole; ++i)
        indexes[i] = i;
    std::string problem = compareHanded("readAll", layout.file, indexes, handed);
    if (problem.empty())
        problem = warned("readAll", notices, partialNote(layout, baza::Problem::ReadWrite));
    return problem;
}

// Runs each criteria set through the search and through a plain filter over the records. Both
// lists are in file order, so the order of the matches is checked as well.
std::string checkSearch(const baza::StoreContext& ctx, const Layout& layout, CountingNotices& notices)
{
    for (const baza::SearchCriteria& criteria : criteriaFor(layout)) {
        std::vector<RequestRecord> handed;
        std::vector<std::size_t> positions;
        // Each search is judged on its own notes; without the reset those of earlier searches
        // would add up.
        notices.reset();
        const baza::Walked walked =
            baza::searchRecordsIndexed(ctx, criteria, [&](std::uint64_t index, const RequestRecord& record) {
                positions.push_back(static_cast<std::size_t>(index));
                handed.push_back(record);
            });
        std::vector<std::size_t> indexes;
        for (std::size_t i = 0; i < layout.whole; ++i)
            if (criteriaMatch(layout.record(i), criteria))
                indexes.push_back(i);
        std::string problem = walkedWrong("searchRecordsIndexed", walked, layout);
        if (problem.empty())
            problem = compareHanded("searchRecordsIndexed", layout.file, indexes, handed);
        // compareHanded looks only at contents, so it cannot tell two identical records apart. The
        // positions can.
        if (problem.empty() && positions != indexes)
            problem = "searchRecordsIndexed: the positions handed over are not the records' own";
        if (problem.empty())
            problem = warned("searchRecordsIndexed", notices, partialNote(layout, baza::Problem::ReadWrite));
        if (!problem.empty())
            return problem + " (criteria: last name \"" + criteria.lastName + "\", number \"" + criteria.number + "\")";
    }
    return {};
}

std::string checkFindDuplicate(const baza::StoreContext& ctx, const Layout& layout, CountingNotices& notices)
{
    // With no record to take a number from, "1" stands in. Every number is tried with every key,
    // so a taken number is met both with and without a matching person.
    const std::vector<std::string> numbers{"", "57", layout.whole > 0 ? plainAt(layout.record(0), numberField) : "1"};
    for (const baza::RecordKey& key : keysFor(layout)) {
        for (const std::string& number : numbers) {
            // -1 stands for no such person. The loop below overwrites it at each match, so the
            // last one counts: matches at 1 and 4 give 4.
            long personIndex = -1;
            bool numberTaken = false;
            for (std::size_t i = 0; i < layout.whole; ++i) {
                if (keyMatches(layout.record(i), key))
                    personIndex = static_cast<long>(i);
                // Looks at all records, whether or not they match the key: a number can be taken
                // by a different child.
                numberTaken = numberTaken || plainAt(layout.record(i), numberField) == number;
            }
            notices.reset();
            const baza::DuplicateResult got =
                baza::findDuplicate(ctx, key.firstName, key.lastName, key.birthDate, key.school, number);
            if (got.personIndex != personIndex || got.numberTaken != numberTaken)
                return "findDuplicate: got (" + std::to_string(got.personIndex) + ", " +
                       std::to_string(got.numberTaken) + "), the file holds (" + std::to_string(personIndex) + ", " +
                       std::to_string(numberTaken) + ")";
            // A partial last record does not make the result incomplete: it is expected to show
            // only as the note checked next.
            if (!got.complete)
                return "findDuplicate: not complete over a file that opens";
            if (std::string problem = warned("findDuplicate", notices, partialNote(layout, baza::Problem::Write));
                !problem.empty())
                return problem;
        }
    }
    return {};
}

// The record a list row shows: the last with the key, found by a walk or, when the hint still holds the key, at
// the hint without a walk.
std::string checkOpenRecord(const baza::StoreContext& ctx, const Layout& layout, CountingNotices& notices)
{
    for (const baza::RecordKey& key : keysFor(layout)) {
        std::vector<std::size_t> indexes;
        // assign replaces the list's content, so at most one index remains, that of the last
        // match.
        for (std::size_t i = 0; i < layout.whole; ++i)
            if (keyMatches(layout.record(i), key))
                indexes.assign(1, i);
        // With no match the second hint is 0, which points at a record without the key, or at none
        // in a file without records. The walk must then still report that nothing was found.
        const std::optional<std::uint64_t> hints[] = {std::nullopt, indexes.empty() ? 0 : indexes[0]};
        for (const std::optional<std::uint64_t>& hint : hints) {
            notices.reset();
            const baza::OpenedRecord opened = baza::openRecord(ctx, key, hint);
            std::vector<RequestRecord> handed;
            if (opened.status == baza::OpenStatus::Busy)
                return "openRecord: busy over a file that nobody else holds";
            if (opened.status == baza::OpenStatus::Found) {
                handed.push_back(opened.record);
                // The index must be that of the last match with and without the hint, even when an
                // earlier record has the same key.
                if (indexes.empty() || opened.index != indexes[0])
                    return "openRecord: found the record at " + std::to_string(opened.index);
            }
            // When nothing was found handed is empty, so a record that openRecord missed shows up
            // here as a difference in count.
            if (std::string problem = compareHanded("openRecord", layout.file, indexes, handed); !problem.empty())
                return problem;
            // Found at the hint, the file is not walked, so its partial last record is not met.
            const bool walked = !(hint && opened.status == baza::OpenStatus::Found);
            if (std::string problem =
                    warned("openRecord", notices, walked ? partialNote(layout, baza::Problem::Write) : std::nullopt);
                !problem.empty())
                return problem;
        }
    }
    return {};
}

// Values for both the change and the append. They cover a text longer than its field, a byte
// outside ASCII, a line break inside a field and, through the school, bytes of the input itself.
baza::RecordValues sampleValues(std::string_view bytes)
{
    baza::RecordValues values;
    values.firstName = "ANNA";
    values.lastName = "NOWAK-KOWALSKA-WI\xD3RKIEWICZ"; // longer than the field: the store cuts it
    values.applicant = "MATKA\r\nOJCIEC";
    values.birthDate = "2000-05-06";
    // Part of the input, so the written bytes vary with it.
    values.school = std::string(bytes.substr(0, std::min<std::size_t>(bytes.size(), 24)));
    values.schoolClass = "3A";
    values.receivedDate = "2007-02-01";
    values.status = "Poradnia";
    return values;
}

// Works out the outcome from the bytes first, then writes the file, runs changeRecord and compares
// the result piece by piece: size, records, header and partial tail.
std::string checkChange(const std::string& path, std::string_view bytes)
{
    const Layout layout(bytes);
    // The record to change is picked by the input's last byte; one pick in every (whole + 1) matches nothing.
    const std::size_t pick = bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes.back()) % (layout.whole + 1);
    // With 3 whole records, a last byte of 6 gives 6 % 4 = 2, the third record. A last byte of 7
    // gives 3, which is no record, so the impossible key is used.
    const baza::RecordKey key = pick < layout.whole ? keyOf(layout.record(pick)) : impossibleKey;
    const baza::RecordValues values = sampleValues(bytes);
    const std::string number = "4711";
    const RequestRecord replacement = baza::buildRecord(values, number);
    // Read back from the built record and not taken from values, because the store cuts long
    // texts: other records have to be compared with the stored form.
    const baza::RecordKey newKey = keyOf(asBytes(&replacement, recordSize));

    // What the page opened: the last record with the key (none: a record without a number, which nothing holds).
    RequestRecord opened{};
    bool anyMatch = false;
    bool keyTaken = false;
    for (std::size_t i = 0; i < layout.whole; ++i) {
        if (keyMatches(layout.record(i), key)) {
            anyMatch = true;
            // Later matches overwrite earlier ones, so the last record with the key is what
            // remains.
            std::memcpy(&opened, layout.record(i).data(), recordSize);
        } else {
            // Only records outside the old key can take the new one. A change that keeps the same
            // key is therefore no conflict.
            keyTaken = keyTaken || keyMatches(layout.record(i), newKey);
        }
    }
    // Vanished comes before KeyTaken: with no record to change, it does not matter whether the new
    // key is in use.
    const baza::ChangeOutcome expected = !anyMatch  ? baza::ChangeOutcome::Vanished
                                         : keyTaken ? baza::ChangeOutcome::KeyTaken
                                                    : baza::ChangeOutcome::Changed;

    if (!writeFile(path, bytes))
        return "cannot write " + path;
    CountingNotices notices;
    int failures = 0;
    baza::ChangeOutcome outcome = baza::ChangeOutcome::Failed;
    try {
        // The callback only counts its calls. Nothing is expected to fail here, so the count must
        // still be 0 at the end.
        outcome = baza::changeRecord({path, notices}, key, opened, number, values, [&] { ++failures; });
    } catch (const baza::IoError& error) {
        return std::string("changeRecord raised: ") + error.what();
    }
    if (outcome != expected)
        return "changeRecord said " + std::to_string(static_cast<int>(outcome)) + ", expected " +
               std::to_string(static_cast<int>(expected)) + (layout.partial ? " with a partial last record" : "");
    const std::string after = readFile(path);
    // Records are replaced in place, so the size must not move. The comparisons below rely on
    // this, since they use the same offsets in both byte strings.
    if (after.size() != bytes.size())
        return "changeRecord changed the file size from " + std::to_string(bytes.size()) + " to " +
               std::to_string(after.size());
    const Layout changed(after);
    for (std::size_t i = 0; i < layout.whole; ++i) {
        // Every record with the old key must be replaced, not only the one passed as opened. In
        // any outcome but Changed all records must stay as they were.
        const bool replaced = outcome == baza::ChangeOutcome::Changed && keyMatches(layout.record(i), key);
        const std::string_view wanted = replaced ? asBytes(&replacement, recordSize) : layout.record(i);
        if (changed.record(i) != wanted)
            return "changeRecord: record " + std::to_string(i) + (replaced ? " was not replaced" : " was changed");
    }
    const std::size_t recordsEnd = baza::recordOffset(layout.whole);
    // min covers a file that ends inside the header: only the bytes it has are compared.
    if (after.substr(0, std::min(headerSize, after.size())) != bytes.substr(0, std::min(headerSize, bytes.size())))
        return "changeRecord changed the header";
    // The size test comes first because substr throws when it starts beyond the end, as it would
    // in a file shorter than the header.
    if (after.size() > recordsEnd && after.substr(recordsEnd) != bytes.substr(recordsEnd))
        return "changeRecord changed the partial last record";
    if (failures != 0)
        return "changeRecord ran its failure step " + std::to_string(failures) + " times";
    // A partial last record is only noted: every whole record was read and rewritten where it matched.
    return warned("changeRecord", notices, partialNote(layout, baza::Problem::ReadWrite));
}

std::string checkAdd(const std::string& path, std::string_view bytes)
{
    const Layout layout(bytes);
    // The header the login would have read; a file cut short inside it gives zeros for what it lacks.
    baza::DatabaseHeader header;
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(&header, bytes.data(), std::min(headerSize, bytes.size()));
    // Kept for comparison, since addRecord updates header in memory.
    const baza::DatabaseHeader before = header;
    // An input of odd size uses the long number and one of even size the short one, so the last
    // number is written at two lengths.
    const std::string number = bytes.size() % 2 ? "1234567" : "57";
    // The record carries 99 while addRecord is given number. As the two differ, the checks below
    // can tell that the record is stored as built and that number goes into the header.
    const RequestRecord record = baza::buildRecord(sampleValues(bytes), "99");

    // The duplicate check before the append: the same child, then the same number, stores nothing.
    const baza::RecordKey key = keyOf(asBytes(&record, recordSize));
    bool samePerson = false;
    bool numberTaken = false;
    for (std::size_t i = 0; i < layout.whole; ++i) {
        samePerson = samePerson || keyMatches(layout.record(i), key);
        numberTaken = numberTaken || plainAt(layout.record(i), numberField) == number;
    }
    // The same child takes precedence when the number is taken as well.
    const baza::AddOutcome expected = samePerson    ? baza::AddOutcome::SamePerson
                                      : numberTaken ? baza::AddOutcome::NumberTaken
                                                    : baza::AddOutcome::Added;

    if (!writeFile(path, bytes))
        return "cannot write " + path;
    CountingNotices notices;
    baza::AddResult added;
    try {
        added = baza::addRecord({path, notices}, header, record, number);
    } catch (const baza::IoError& error) {
        return std::string("addRecord raised: ") + error.what();
    }
    if (added.outcome != expected)
        return "addRecord said " + std::to_string(static_cast<int>(added.outcome)) + ", expected " +
               std::to_string(static_cast<int>(expected));
    if (added.notice)
        return "addRecord gave a notice of problem " + std::to_string(static_cast<int>(added.notice->problem));
    // A partial last record is noted by the duplicate check; the append writes over it.
    if (std::string problem = warned("addRecord", notices, partialNote(layout, baza::Problem::Write)); !problem.empty())
        return problem;
    const std::string after = readFile(path);
    if (expected != baza::AddOutcome::Added) {
        // Compares the whole file, a partial last record included: a refused add must not even
        // write over that.
        if (after != bytes)
            return "addRecord changed the file without adding";
        if (std::memcmp(&header, &before, headerSize) != 0)
            return "addRecord changed the header in memory without adding";
        return {};
    }
    const Layout grown(after);
    // The expected size comes from the whole records alone, because the append writes over a
    // partial tail. A header, two records and 5 bytes must become exactly a header and three
    // records.
    if (after.size() != baza::recordOffset(layout.whole + 1))
        return "addRecord left " + std::to_string(after.size()) + " bytes, expected " +
               std::to_string(baza::recordOffset(layout.whole + 1));
    for (std::size_t i = 0; i < layout.whole; ++i)
        if (grown.record(i) != layout.record(i))
            return "addRecord changed record " + std::to_string(i);
    if (grown.record(layout.whole) != asBytes(&record, recordSize))
        return "addRecord did not put the record at " + std::to_string(baza::recordOffset(layout.whole));

    // The header on disk is the one in memory, which differs from the one read only by its last number.
    const std::size_t numberAt = offsetof(baza::DatabaseHeader, lastNumber);
    const std::size_t kept = std::min<std::size_t>(number.size(), decltype(header.lastNumber)::capacity);
    // Builds the expected field: a length byte, the number in plain text, then zeros up to the
    // capacity. For 57 that is the byte 2, the two digits and zeros, so the rest of a longer
    // earlier number must be gone.
    std::string lastNumber(1 + decltype(header.lastNumber)::capacity, '\0');
    lastNumber[0] = static_cast<char>(kept);
    lastNumber.replace(1, kept, number.substr(0, kept));
    if (after.substr(0, headerSize) != asBytes(&header, headerSize))
        return "addRecord: the header on disk is not the header in memory";
    // Covers the bytes in front of lastNumber; the next check covers those from there on.
    if (std::memcmp(&header, &before, numberAt) != 0)
        return "addRecord changed more of the header than its last number";
    // Compares from lastNumber to the end of the header, which works only while that is the
    // header's last field.
    if (after.substr(numberAt, headerSize - numberAt) != lastNumber)
        return "addRecord wrote a wrong last number";
    return {};
}

} // namespace

// Compares raw bytes, not plain texts, so unused bytes behind a short text must come through
// unchanged too.
std::string compareHanded(const char* operation, std::string_view file, const std::vector<std::size_t>& indexes,
                          const std::vector<RequestRecord>& handed)
{
    const Layout layout(file);
    // The counts must agree before the loop, which uses the same n for both lists.
    if (handed.size() != indexes.size())
        return std::string(operation) + ": handed over " + std::to_string(handed.size()) + " records, the file holds " +
               std::to_string(indexes.size());
    for (std::size_t n = 0; n < handed.size(); ++n) {
        if (indexes[n] >= layout.whole)
            return std::string(operation) + ": record " + std::to_string(indexes[n]) + " is not a whole record";
        if (asBytes(&handed[n], recordSize) != layout.record(indexes[n]))
            return std::string(operation) + ": record " + std::to_string(n) + " handed over differs from record " +
                   std::to_string(indexes[n]) + " of the file";
    }
    return {};
}

// When there is no character 26, find gives npos and min takes the full size. Lines are split
// while still scrambled and each name is unscrambled afterwards.
std::vector<std::string> referenceSchoolNames(std::string_view bytes)
{
    // Nothing after a character 26 is read; the rest splits at CR, and a LF right after a CR is part of the line end.
    const std::string_view text = bytes.substr(0, std::min(bytes.find('\x1A'), bytes.size()));
    std::vector<std::string> names;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR ends a line, so a LF that does not follow one stays in the name. Two CRs in a
        // row give an empty name between them.
        if (text[i] != '\r') {
            line += text[i];
            continue;
        }
        names.push_back(baza::scrambleText(line));
        line.clear();
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    // A last line without a line end still counts; a file ending in a line end has no empty name after it.
    if (!line.empty())
        names.push_back(baza::scrambleText(line));
    return names;
}

std::string checkHeader(const std::string& path, std::string_view bytes)
{
    if (!writeFile(path, bytes))
        return "cannot write " + path;
    // Holds the file's bytes over a default header. It is also what headerIsValid and
    // passwordMatches get, so those two are tried on headers from short files as well.
    baza::DatabaseHeader expected;
    if (!bytes.empty())
        std::memcpy(&expected, bytes.data(), std::min(headerSize, bytes.size()));
    baza::DatabaseHeader header;
    bool raised = false;
    try {
        baza::readHeader(path, header);
    } catch (const baza::IoError&) {
        raised = true;
    }
    // readHeader must raise exactly when the file is shorter than the header; a file of just
    // headerSize bytes is long enough.
    if (raised != (bytes.size() < headerSize))
        return "readHeader of " + std::to_string(bytes.size()) + " bytes " + (raised ? "raised" : "did not raise");
    if (!raised && std::memcmp(&header, &expected, headerSize) != 0)
        return "readHeader did not give the file's first 27 bytes";

    const std::string_view raw = asBytes(&expected, headerSize);
    // Each text is preceded by its length byte, so the lengths have to match along with the
    // letters. The second literal is split because a hex escape would otherwise take in the digits
    // after it.
    const bool valid = raw.substr(0, 6) == "\x05korve" && raw.substr(6, 4) == "\x03"
                                                                              "100";
    if (baza::headerIsValid(expected) != valid)
        return std::string("headerIsValid says ") + (valid ? "invalid" : "valid");

    const std::size_t passwordAt = offsetof(baza::DatabaseHeader, password);
    const std::string stored = plainAt(raw, {passwordAt, decltype(expected.password)::capacity});
    // Besides fixed texts, the stored password itself must match, and the same with one more
    // character must not, even when it fills its field.
    std::vector<std::string> passwords{"", "tajne", "0123456789", "01234567890", stored, stored + "x"};
    // Flipping the bit 0x20 changes the case of a letter: tajne becomes tajnE, which must be
    // refused. The test for empty is needed because back() requires a character.
    if (!stored.empty())
        passwords.push_back(stored.substr(0, stored.size() - 1) + static_cast<char>(stored.back() ^ 0x20));
    for (const std::string& password : passwords)
        if (baza::passwordMatches(expected, password) != (password == stored))
            return "passwordMatches(\"" + password + "\") is " + (password == stored ? "false" : "true");
    return {};
}

// Writes the file once for all four checks, since the walks must only read. The comparison at the
// end holds them to that.
std::string checkRecordWalks(const std::string& path, std::string_view bytes)
{
    if (!writeFile(path, bytes))
        return "cannot write " + path;
    const Layout layout(bytes);
    CountingNotices notices;
    // Notes given through ctx arrive in the same notices object that the checks reset and read.
    const baza::StoreContext ctx{path, notices};
    std::string problem;
    try {
        problem = checkReadAll(ctx, layout, notices);
        if (problem.empty())
            problem = checkSearch(ctx, layout, notices);
        if (problem.empty())
            problem = checkFindDuplicate(ctx, layout, notices);
        if (problem.empty())
            problem = checkOpenRecord(ctx, layout, notices);
    } catch (const baza::IoError& error) {
        // The file exists and opens, so an IoError from any of the walks counts as a failure.
        return std::string("raised: ") + error.what();
    }
    if (problem.empty() && readFile(path) != bytes)
        problem = "a walk changed the file";
    return problem;
}

std::string checkWrites(const std::string& path, std::string_view bytes)
{
    std::string problem = checkChange(path, bytes);
    if (problem.empty())
        problem = checkAdd(path, bytes);
    return problem;
}

std::string checkSchools(const std::string& path, std::string_view bytes)
{
    if (!writeFile(path, bytes))
        return "cannot write " + path;
    CountingNotices notices;
    baza::SchoolLoad load;
    try {
        load = baza::loadSchools(path, notices);
    } catch (const baza::IoError& error) {
        return std::string("loadSchools raised: ") + error.what();
    }
    // Any bytes count as a readable list: odd content may change the names but must not cause a
    // note. An empty file gives an empty list and ok.
    if (!load.ok || notices.m_notes != 0)
        return "loadSchools failed on a file that opens";
    const std::vector<std::string> expected = referenceSchoolNames(bytes);
    if (load.names != expected)
        return "loadSchools read " + std::to_string(load.names.size()) + " names, the file holds " +
               std::to_string(expected.size()) + " (or they differ)";
    if (baza::parseSchoolList(bytes) != expected)
        return "parseSchoolList differs from loadSchools";
    // One line holds one name: its stored form never holds a line end or the end-of-file character.
    for (const std::string& name : load.names) {
        // Scrambling a plain name again gives its stored form, since scrambleText works in both
        // directions.
        const std::string stored = baza::scrambleText(name);
        if (stored.find('\r') != std::string::npos || stored.find('\x1A') != std::string::npos)
            return "a name holds a CR or a character 26 in its stored form";
    }
    return {};
}

// Built on the first call and kept until the process ends, so references to the entries stay
// valid.
const std::vector<Target>& targets()
{
    static const std::vector<Target> all{
        {"header", "2007.dbx", checkHeader},
        {"records", "2007.dbx", checkRecordWalks},
        {"writes", "2007.dbx", checkWrites},
        {"schools", "szkoly.dbp", checkSchools},
    };
    return all;
}

const Target& target(std::string_view name)
{
    // name is a string_view, so the comparison is of the texts and not of the pointers.
    for (const Target& t : targets())
        if (name == t.name)
            return t;
    throw std::invalid_argument("no fuzz target " + std::string(name));
}

// The folder is made on the first call and shared by later ones. The same name gives the same path
// each time, so one input's file replaces the one before.
std::string scratchFile(const std::string& name)
{
    static const ScratchFolder folder;
    return folder.path() + name;
}

int runOrTrap(const Target& target, const std::uint8_t* data, std::size_t size)
{
    const std::string problem = target.check(scratchFile(target.fileName), asBytes(data, size));
    if (!problem.empty()) {
        std::fprintf(stderr, "\n%s: %s\n", target.name, problem.c_str());
        // The trap ends the process by a signal, so static destructors do not run and the scratch
        // folder stays behind with the file in it.
        __builtin_trap();
    }
    // libFuzzer expects 0 from an entry that has handled its input.
    return 0;
}

} // namespace fuzzing
