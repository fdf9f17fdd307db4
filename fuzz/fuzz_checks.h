// The checks behind the fuzz targets, shared with the corpus replay test: each one writes the given bytes as a
// file, runs storage operations over it and compares what they did with what the file's bytes say they must do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/records.h"

namespace fuzzing {

// Each check returns "" when everything held, otherwise a description of what went wrong.
using Check = std::string (*)(const std::string& path, std::string_view bytes);

// readHeader, headerIsValid and passwordMatches over a file of these bytes.
std::string checkHeader(const std::string& path, std::string_view bytes);
// readAll, searchRecordsIndexed, findDuplicate and openRecord over a database file of these bytes.
std::string checkRecordWalks(const std::string& path, std::string_view bytes);
// changeRecord and addRecord over a database file of these bytes, each on a fresh copy.
std::string checkWrites(const std::string& path, std::string_view bytes);
// loadSchools and parseSchoolList over a school list file of these bytes.
std::string checkSchools(const std::string& path, std::string_view bytes);

struct Target
{
    const char* name;     // the target's folder under corpus/ and regressions/
    const char* fileName; // the name its file gets in the scratch folder
    Check check;
};

const std::vector<Target>& targets();
const Target& target(std::string_view name);

// A file in a folder of this process's own, made on first use and removed when the process ends.
std::string scratchFile(const std::string& name);

// The body of a libFuzzer entry: a violated check stops the run so that the fuzzer keeps the input.
int runOrTrap(const Target& target, const std::uint8_t* data, std::size_t size);

// What the reading rules make of a school list file's bytes, written apart from the reader it checks.
std::vector<std::string> referenceSchoolNames(std::string_view bytes);

// Compares records that an operation handed over with the file's records at the given indexes, in order.
std::string compareHanded(const char* operation, std::string_view file, const std::vector<std::size_t>& indexes,
                          const std::vector<baza::RequestRecord>& handed);

} // namespace fuzzing
