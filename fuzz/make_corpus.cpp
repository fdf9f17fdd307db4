// Writes the seed corpus of the fuzz targets with the storage code itself: every seed is a file this program
// makes, or such a file cut short or damaged the way a crash or a bad copy would leave it.
#include "fuzz_checks.h"
#include "storage/database_file.h"
#include "storage/record_store.h"
#include "storage/school_list.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Turns a problem that the storage code notes into an exception, so no seed is taken from a file
// whose writing went wrong: the throw passes through the storage call and ends in main.
class SilentNotices : public baza::StorageNotices
{
public:
    void note(const baza::Note& note) override
    {
        throw std::runtime_error("storage noted problem " + std::to_string(static_cast<int>(note.problem)) + " " +
                                 note.path + " " + note.cause.systemText);
    }
};

std::string readBytes(const std::string& path)
{
    // Binary mode keeps CR LF pairs and character 26 as they are on systems where text mode
    // changes them. A file that does not open gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeSeed(const std::string& root, const std::string& target, const std::string& name, const std::string& bytes)
{
    const std::filesystem::path folder = std::filesystem::path(root) / target;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + (folder / name).string());
}

// What tells one test record from another; makeRecord fills the other values the same for all. The
// number goes to buildRecord and again to addRecord, so the two agree.
struct Entry
{
    const char* firstName;
    const char* lastName;
    const char* birthDate;
    const char* school;
    const char* number;
};

baza::RequestRecord makeRecord(const Entry& entry)
{
    baza::RecordValues values;
    values.firstName = entry.firstName;
    values.lastName = entry.lastName;
    values.applicant = "MATKA\r\nul. D\xB3uga 5"; // Długa in Windows-1250, with a line break
    values.birthDate = entry.birthDate;
    values.school = entry.school;
    values.schoolClass = "3A";
    values.receivedDate = "2007-02-01";
    // The literal is cut after \x9C because a hex escape takes in every hex digit that follows:
    // joined, the c of "ci" would become part of it. \xB3 above needs no cut, as u is no hex
    // digit.
    values.examReason = "Trudno\x9C"
                        "ci w nauce"; // Trudności
    values.status = "Poradnia";
    return baza::buildRecord(values, entry.number);
}

std::string recordBytes(const baza::RequestRecord& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// A database made the way the program makes one: created, then every entry added in turn. The same child twice
// (which the add refuses, but files of earlier versions hold) is put where the add would have put it.
std::string database(const std::string& path, const std::string& password, const std::vector<Entry>& entries)
{
    // The databases are made one after another under the same path, so the one before has to go
    // first. A missing file is no error here.
    std::remove(path.c_str());
    baza::DatabaseHeader header;
    if (!baza::createDatabaseFile(path, password, header))
        throw std::runtime_error("cannot create " + path);
    SilentNotices notices;
    for (const Entry& entry : entries) {
        const baza::RequestRecord record = makeRecord(entry);
        const baza::AddOutcome added = baza::addRecord({path, notices}, header, record, entry.number).outcome;
        if (added == baza::AddOutcome::SamePerson) {
            std::string bytes = readBytes(path);
            // The header in memory takes the new number too, not only the file, because the same
            // header is passed to the next addRecord of the loop.
            baza::storePlain(header.lastNumber, entry.number);
            bytes.replace(0, baza::headerSize, reinterpret_cast<const char*>(&header), baza::headerSize);
            bytes.append(reinterpret_cast<const char*>(&record), baza::recordSize);
            // The unnamed stream is closed at the end of this statement, so the next addRecord or
            // readBytes finds the whole file.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        } else if (added != baza::AddOutcome::Added) {
            throw std::runtime_error("cannot add to " + path);
        }
    }
    return readBytes(path);
}

// Goes through saveSchools and reads the result back, so the seed holds the bytes that a real save
// leaves.
std::string schoolList(const std::string& path, const std::vector<std::string>& names)
{
    SilentNotices notices;
    if (!baza::saveSchools(path, names, notices))
        throw std::runtime_error("cannot save " + path);
    return readBytes(path);
}

void writeDatabaseSeeds(const std::string& root, const std::string& work)
{
    const std::string path = work + "2007.dbx";
    const Entry anna{"ANNA", "NOWAK", "2000-05-06", "SP 1", "1"};
    // The same child as anna in every field but the number, 7 instead of 1.
    const Entry annaAgain{"ANNA", "NOWAK", "2000-05-06", "SP 1", "7"};
    // The school is cut before d, a hex digit, for the reason given in makeRecord.
    const Entry jan{"JAN", "KOWALSKI", "1999-12-31",
                    "Gimnazjum \xA3\xF3"
                    "d\x9F",
                    "2"}; // Łódź
    const Entry piotr{"PIOTR", "", "1980-01-01", "", "123456"};

    const std::string empty = database(path, "tajne", {});
    const std::string three = database(path, "tajne", {anna, jan, piotr});
    // The fourth entry repeats the first, number included, so it takes the branch of database that
    // appends the record by hand.
    const std::string four = database(path, "tajne", {anna, jan, piotr, anna});
    const std::string partial = four.substr(0, four.size() - 552);
    const std::string sameKey = database(path, "", {anna, jan, annaAgain});
    const std::string shortHeader = empty.substr(0, 20);
    std::string wrongVersion = empty;
    // Three bytes replace bytes 7 to 9, so the length stays the same and nothing after them moves.
    wrongVersion.replace(7, 3, "101");

    writeSeed(root, "header", "empty-database.dbx", empty);
    writeSeed(root, "header", "empty-password.dbx", database(path, "", {}));
    writeSeed(root, "header", "ten-character-password.dbx", database(path, "Haslo12345", {}));
    writeSeed(root, "header", "short-header.dbx", shortHeader);
    writeSeed(root, "header", "wrong-version.dbx", wrongVersion);
    for (const char* target : {"records", "writes"}) {
        writeSeed(root, target, "empty-database.dbx", empty);
        writeSeed(root, target, "three-records.dbx", three);
        writeSeed(root, target, "partial-last-record.dbx", partial);
        writeSeed(root, target, "same-key-twice.dbx", sameKey);
        writeSeed(root, target, "short-header.dbx", shortHeader);
        writeSeed(root, target, "header-and-partial-record.dbx", empty + recordBytes(makeRecord(anna)).substr(0, 500));
    }
}

void writeSchoolSeeds(const std::string& root, const std::string& work)
{
    const std::string path = work + "szkoly.dbp";
    // Each name is scrambled by itself, so the line ends and the character 26 put between the
    // names below stay plain bytes of the file.
    const auto stored = [](const std::string& name) { return baza::scrambleText(name); };
    writeSeed(root, "schools", "empty.dbp", schoolList(path, {}));
    writeSeed(root, "schools", "crlf-lines.dbp",
              schoolList(path, {"Gimnazjum \xA3\xF3"
                                "d\x9F",
                                "LO 3", "SP 1", "Zesp\xF3\xB3 Szk\xF3\xB3"}));
    writeSeed(root, "schools", "lone-lf.dbp",
              stored("SP 1") + "\n" + stored("SP 2") + "\r\n" + stored("SP 3") + "\r\n");
    writeSeed(root, "schools", "char-26-inside-a-line.dbp",
              stored("SP 1") + "\r\n" + stored("SP 2") + "\x1A" + stored("SP 3") + "\r\n");
    writeSeed(root, "schools", "char-26-after-a-line-end.dbp", stored("SP 1") + "\r\n\x1A" + stored("SP 2"));
    writeSeed(root, "schools", "cr-without-lf.dbp", stored("SP 1") + "\r" + stored("SP 2") + "\r\r\n\n");
    writeSeed(root, "schools", "no-last-line-end.dbp", stored("SP 1") + "\r\n\r\n" + stored("LO 2"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    // Failures in the helpers are thrown and end up here with exit code 1, against 2 for a wrong
    // call. Seeds written before the failure stay in the folder.
    try {
        const std::string work = fuzzing::scratchFile("");
        writeDatabaseSeeds(argv[1], work);
        writeSchoolSeeds(argv[1], work);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
