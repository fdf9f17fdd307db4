// Realistic databases and a school list made with the program's own storage code.
#pragma once

#include <string>
#include <vector>

namespace bench {

// The surname that exactly ten records of every generated database carry.
std::string searchedSurname();

// Writes path with count records; returns the plain texts of the school list used.
void writeDatabase(const std::string& path, std::size_t count, const std::string& password);
std::vector<std::string> schoolNames(std::size_t count);

} // namespace bench
