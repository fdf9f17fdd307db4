// The least work a program could do for each result: one read of the whole file and nothing more.
#pragma once

#include <string>

namespace bench {

// Reads the whole file with one read; returns its bytes.
std::string readWholeFile(const std::string& path);
// One read, the five listed fields of every record unscrambled, the rows sorted by collator sort keys.
std::size_t refillBaseline(const std::string& path);
// One read and one comparison of the surname field per record.
std::size_t searchBaseline(const std::string& path, const std::string& plainSurname);

} // namespace bench
