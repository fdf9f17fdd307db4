/*
 * Reads one database in two ways, by walking the file and through a mirror, and gives back the
 * first difference as text, or an empty string when the answers agree. The list is compared first,
 * and the full check goes on only when the file was walked whole and the lists match. It then
 * reads the records once and works out from them, in memory, what each search, duplicate check and
 * open should answer. Both ways write to the same notices, so a note from either of them also
 * counts as a difference.
 */
#include "support/mirror_check.h"

#include <cstring>
#include <set>
#include <vector>

#include "storage/record_walk.h"
#include "support/recording_notices.h"

namespace testing_support {

namespace {

// One row of a list or search. The index takes part in the comparison, so equal texts at another
// position, or the same rows in another order, count as different.
struct Listed
{
    std::uint64_t index;
    std::string bytes;

    bool operator==(const Listed&) const = default;
};

// The separator keeps neighbouring fields apart: the names "AB" and "C" give "AB|C", while "A" and
// "BC" give "A|BC". Without it both would read the same.
std::string bytesOf(const baza::RecordSummary& summary)
{
    // Only the stored texts count: the bytes past a text's length are not part of what it says.
    return std::string(summary.firstName.stored()) + '|' + std::string(summary.lastName.stored()) + '|' +
           std::string(summary.birthDate.stored()) + '|' + std::string(summary.school.stored()) + '|' +
           std::string(summary.number.stored()) + '|' + std::string(summary.status.stored());
}

// Runs a list or a search and keeps its rows in the order they arrive. The result of run itself,
// which tells how much was read, goes out through walked.
template <typename Run> std::vector<Listed> gather(Run&& run, baza::Walked& walked)
{
    std::vector<Listed> rows;
    walked = run([&](std::uint64_t index, const baza::RecordSummary& summary) {
        rows.push_back({index, bytesOf(summary)});
    });
    return rows;
}

// The list through remembering and through walking; fileWalk tells how much of the file the walk read.
std::string listDiffers(const baza::StoreContext& walking, const baza::StoreContext& remembering,
                        baza::Walked& fileWalk)
{
    baza::Walked mirrorWalk = baza::Walked::Nothing;
    // The inner function holds ctx by reference, so the context has to outlive it; here both
    // contexts belong to the caller.
    const auto list = [&](const baza::StoreContext& ctx) {
        return [&ctx](const baza::SummaryHandler& handle) { return baza::listSummaries(ctx, handle); };
    };
    const std::vector<Listed> fromFile = gather(list(walking), fileWalk);
    const std::vector<Listed> fromMirror = gather(list(remembering), mirrorWalk);
    // How much was read is compared as well as the rows, since both ways can give the same rows
    // while only one of them reached the end. Equal counts in the message therefore mean that a
    // text, an index, the order or the extent of the reading differs.
    if (mirrorWalk != fileWalk || fromMirror != fromFile)
        return "the list differs: " + std::to_string(fromMirror.size()) + " rows from memory, " +
               std::to_string(fromFile.size()) + " in the file";
    return {};
}

} // namespace

// The database at path read two ways, with the notes of both: by walks of the file and through the copy.
struct TwoWays
{
    TwoWays(const std::string& path, baza::RecordMirror& mirror)
        : walking{path, notices}
        , remembering{path, notices}
    {
        // The mirror is the only difference between the two contexts; walking keeps none set here,
        // and both have the same path and notices.
        remembering.mirror = &mirror;
    }

    // Declared before the contexts, so it is constructed before they are given it and destroyed
    // after them.
    RecordingNotices notices;
    baza::StoreContext walking;
    baza::StoreContext remembering;
};

std::string mirrorListDiffersFromFile(const std::string& path, baza::RecordMirror& mirror)
{
    const TwoWays ways(path, mirror);
    // listDiffers needs somewhere to put this, but the value is not looked at here: a file read
    // only in part is no difference as long as both ways say so.
    baza::Walked fileWalk = baza::Walked::Nothing;
    return listDiffers(ways.walking, ways.remembering, fileWalk);
}

std::string mirrorDiffersFromFile(const std::string& path, baza::RecordMirror& mirror)
{
    TwoWays ways(path, mirror);
    const baza::StoreContext& walking = ways.walking;
    const baza::StoreContext& remembering = ways.remembering;
    const RecordingNotices& notices = ways.notices;

    baza::Walked fileWalk = baza::Walked::Nothing;
    baza::Walked mirrorWalk = baza::Walked::Nothing;
    const std::string listed = listDiffers(walking, remembering, fileWalk);
    // Tested before the list's own result, so a file read in part is reported as such even when
    // both ways agree on it. The checks below need all the records.
    if (fileWalk != baza::Walked::Whole)
        return "the file could not be walked whole";
    if (!listed.empty())
        return listed;

    // Every other answer against the file's records as one walk read them, compared here in memory.
    std::vector<baza::RequestRecord> records;
    // Read through the walking context, so the expected answers do not depend on the mirror being
    // tested.
    baza::readAll(walking, [&](const baza::RequestRecord& record) { records.push_back(record); });
    std::set<std::string> surnames, numbers, schools;
    std::vector<baza::SearchCriteria> searches;
    for (const baza::RequestRecord& record : records) {
        baza::SearchCriteria bySurname;
        bySurname.lastName = baza::fieldText(record.lastName);
        baza::SearchCriteria byNumber;
        byNumber.number = baza::fieldText(record.number);
        baza::SearchCriteria bySchool;
        bySchool.school = baza::fieldText(record.school);
        // insert(...).second is true only for the first record with a value: the surnames NOWAK,
        // NOWAK, LIS queue two surname searches, not three. The same goes for numbers and schools.
        if (surnames.insert(bySurname.lastName).second)
            searches.push_back(bySurname);
        if (numbers.insert(byNumber.number).second)
            searches.push_back(byNumber);
        if (schools.insert(bySchool.school).second)
            searches.push_back(bySchool);
    }
    // The applicants, which the list's quick filter reads from memory.
    if (mirror.size() != records.size())
        return "the copy holds " + std::to_string(mirror.size()) + " records, the file " +
               std::to_string(records.size());
    // The sizes were found equal just above, so each index is valid in both the mirror and the
    // records.
    for (std::size_t index = 0; index < records.size(); ++index)
        if (mirror.applicant(index) != records[index].applicant.stored())
            return "the applicant of record " + std::to_string(index) + " differs";
    // A search meant to find nothing. Its expected rows are worked out like those of the others,
    // so the check still holds if a record does have this surname.
    baza::SearchCriteria nobody;
    nobody.lastName = "NIKT TAKI";
    searches.push_back(nobody);
    for (const baza::SearchCriteria& criteria : searches) {
        const baza::SearchMatcher matcher(criteria);
        // Collected in file order with the record's position as index, the form in which the
        // search has to give its rows.
        std::vector<Listed> expected;
        for (std::size_t index = 0; index < records.size(); ++index)
            if (matcher.matches(records[index]))
                expected.push_back({index, bytesOf(baza::summarize(records[index]))});
        const auto search = [&](const baza::SummaryHandler& handle) {
            return baza::searchSummaries(remembering, criteria, handle);
        };
        // gather has to stay on the left: it runs the search and sets mirrorWalk, which the right
        // side then reads.
        if (gather(search, mirrorWalk) != expected || mirrorWalk != baza::Walked::Whole)
            return "a search differs: surname '" + criteria.lastName + "', number '" + criteria.number + "', school '" +
                   criteria.school + "'";
    }

    for (const baza::RequestRecord& record : records) {
        const baza::RecordKey key{baza::fieldText(record.firstName), baza::fieldText(record.lastName),
                                  baza::fieldText(record.birthDate), baza::fieldText(record.school)};
        // Asks about a number other than the record's own, which would be taken every time. With
        // the numbers 1 and 10 in the file, record 1 asks about "10", which is taken, and record
        // 10 asks about "100", which is free.
        const std::string number = baza::fieldText(record.number) + "0";
        const baza::ScrambledKey scrambled(key);
        long last = -1;
        bool numberTaken = false;
        // There is no early exit, because the last match is the one expected: a key held by
        // records 0 and 3 gives 3. The number is looked for in all records, whatever their key.
        for (std::size_t index = 0; index < records.size(); ++index) {
            if (scrambled.matches(records[index]))
                last = static_cast<long>(index);
            numberTaken = numberTaken || baza::fieldText(records[index].number) == number;
        }
        const baza::DuplicateResult inMemory =
            baza::findDuplicate(remembering, key.firstName, key.lastName, key.birthDate, key.school, number);
        if (inMemory.personIndex != last || inMemory.numberTaken != numberTaken || !inMemory.complete)
            return "the duplicate check differs for " + key.firstName + " " + key.lastName;
        const baza::OpenedRecord opened = baza::openRecord(remembering, key, std::nullopt);
        // The index is compared before the bytes, so memcmp works on the record that both ways
        // name. It covers recordSize bytes, thus also the fields that the list's summary leaves
        // out.
        if (opened.status != baza::OpenStatus::Found || static_cast<long>(opened.index) != last ||
            std::memcmp(&opened.record, &records[static_cast<std::size_t>(last)], baza::recordSize) != 0)
            return "the open differs for " + key.firstName + " " + key.lastName;
    }
    // Checked last, when all the answers agree: neither way may have reported a problem while
    // giving them.
    if (!notices.notes.empty())
        return "a note was given";
    return {};
}

} // namespace testing_support
