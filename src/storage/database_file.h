// Creating a database file and checking its header at login.
#pragma once

#include <string>
#include <string_view>

#include "file.h"
#include "records.h"

namespace baza {

// Fills header as a new one and writes it as the whole content of a new file at path.
// Returns false, leaving no file behind, when any step fails; an existing file is never overwritten.
bool createDatabaseFile(const std::string& path, std::string_view password, DatabaseHeader& header,
                        FaultPlan* faults = nullptr);

// Reads the first 27 bytes of the file into header under its shared lock; raises IoError on any failure.
void readHeader(const std::string& path, DatabaseHeader& header, FaultPlan* faults = nullptr, int lockTimeoutMs = 3000);

bool headerIsValid(const DatabaseHeader& header);
bool passwordMatches(const DatabaseHeader& header, std::string_view typedPassword);

} // namespace baza
