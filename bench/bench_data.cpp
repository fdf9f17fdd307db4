/*
 * Generates repeatable databases: a header, then fixed-size records filled from name tables, a
 * seeded generator and constants. Text with Polish letters passes through cp to reach its stored
 * encoding. writeDatabase takes its schools and its rare surname from the two public functions
 * beside it, so a caller can save the matching school list and search for a surname known to be
 * there.
 */
#include "bench_data.h"

#include <cstdio>
#include <random>

#include "platform/text_codec.h"
#include "storage/records.h"

namespace bench {

namespace {

const char* const firstNames[] = {
    "ADAM",   "ŁUCJA",   "ŚWIATOSŁAW", "ŻANETA",   "ZOFIA",     "ĆWIRYD", "ANNA",  "ŹDZISŁAW", "MAŁGORZATA", "ŁUKASZ",
    "JÓZEF",  "ŚLĄZAK",  "AGNIESZKA",  "PIOTR",    "KATARZYNA", "TOMASZ", "EWA",   "JAKUB",    "MARIA",      "ŁUCJAN",
    "MIŁOSZ", "ŻAKLINA", "BOŻENA",     "GRZEGORZ", "JĘDRZEJ",   "ŃEMO",   "ÓSKAR", "ĄDAM",     "ĘWA",        "SZYMON"};
const char* const lastNames[] = {"KOWALSKI",    "NOWAK",     "WIŚNIEWSKA",  "WÓJCIK",   "KOWALCZYK",  "KAMIŃSKI",
                                 "LEWANDOWSKA", "ZIELIŃSKI", "SZYMAŃSKA",   "WOŹNIAK",  "DĄBROWSKI",  "KOZŁOWSKA",
                                 "JANKOWSKI",   "MAZUR",     "KWIATKOWSKA", "KRAWCZYK", "PIOTROWSKI", "GRABOWSKA",
                                 "NOWAKOWSKI",  "PAWŁOWSKA", "MICHALSKI",   "NOWICKA",  "ADAMCZYK",   "DUDEK",
                                 "ZAJĄC",       "WIECZOREK", "JABŁOŃSKI",   "KRÓL",     "MAJEWSKA",   "OLSZEWSKI",
                                 "ŻAK",         "ŚLIWA",     "ĆWIK",        "ŁUCZAK"};

std::string cp(const char* utf8)
{
    return platform::toStored(QString::fromUtf8(utf8));
}

} // namespace

std::string searchedSurname()
{
    // This surname is absent from lastNames, so a random draw cannot add to the records that carry
    // it.
    return cp("ŹDZIEBŁOWSKA");
}

std::vector<std::string> schoolNames(std::size_t count)
{
    const char* const kinds[] = {"SP", "GIMNAZJUM", "LICEUM", "ZSZ", "PRZEDSZKOLE", "ZESPÓŁ SZKÓŁ"};
    std::vector<std::string> names;
    // The running number keeps the names distinct although the kinds repeat: i = 7 picks kind 1
    // and gives GIMNAZJUM NR 8.
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(cp(kinds[i % 6]) + " NR " + std::to_string(i + 1));
    return names;
}

void writeDatabase(const std::string& path, std::size_t count, const std::string& password)
{
    // The fixed seed repeats the same draws on every run, so timings compare equal data.
    std::mt19937 random(20070208);
    // The same 500 names that the benchmark saves as its school list, so each record's school can
    // be found there.
    const std::vector<std::string> schools = schoolNames(500);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path);
    baza::DatabaseHeader header;
    baza::storePlain(header.magic, "korve");
    baza::storePlain(header.version, "100");
    baza::storeField(header.password, password);
    // Records are numbered from 1 to count below, so count is the highest number in use.
    baza::storePlain(header.lastNumber, std::to_string(count));
    std::fwrite(&header, sizeof header, 1, file);
    for (std::size_t i = 0; i < count; ++i) {
        baza::RecordValues v;
        v.firstName = cp(firstNames[random() % std::size(firstNames)]);
        // Ten records spread over the file carry the searched surname.
        v.lastName = i % (count / 10) == 5 && i / (count / 10) < 10 ? searchedSurname()
                                                                    : cp(lastNames[random() % std::size(lastNames)]);
        char date[16];
        // Years run from 1995 to 2009, and days stop at 28 so that the date exists in every month.
        std::snprintf(date, sizeof date, "%04u-%02u-%02u", unsigned(1995 + random() % 15), unsigned(1 + random() % 12),
                      unsigned(1 + random() % 28));
        v.birthDate = date;
        v.school = schools[random() % schools.size()];
        v.schoolClass = "II";
        v.receivedDate = "2007-02-08";
        v.applicant = cp("MATKA, ul. Długa 5, Łódź");
        v.examReason = cp("Trudności w nauce");
        v.decision = cp("Opinia");
        // Records 0, 3, 6 and so on get Archiwum, a third of the file.
        v.status = i % 3 ? "Poradnia" : "Archiwum";
        v.district = cp("Rejon Śródmieście");
        const baza::RequestRecord record = baza::buildRecord(v, std::to_string(i + 1));
        std::fwrite(&record, sizeof record, 1, file);
    }
    std::fclose(file);
}

} // namespace bench
