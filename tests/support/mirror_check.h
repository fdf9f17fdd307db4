// Whether the copy of the applications in memory answers as a fresh walk of the file does.
#pragma once

#include <string>

#include "storage/record_mirror.h"

namespace testing_support {

// Compares, for the database at path, what the operations answer through mirror (caught up with the file first, as
// every operation does) with the file: the list with a walk of it, and a search by each surname, number and school
// found in it, each applicant (kept for the list's filter), the duplicate check of each key and number and the open of
// each key with its records as one walk read them. Empty when they agree, otherwise the first difference.
std::string mirrorDiffersFromFile(const std::string& path, baza::RecordMirror& mirror);

// Only the list, through mirror and through a walk of the file: the same rows and the same account of how much was
// read, also when the file could not be read whole (a partial last record). Empty when they agree.
std::string mirrorListDiffersFromFile(const std::string& path, baza::RecordMirror& mirror);

} // namespace testing_support
