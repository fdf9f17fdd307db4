// The search and show/change pages over a database written for the test.
#pragma once

#include <string>
#include <vector>

#include "storage/records.h"
#include "support/register_window_test.h"

class RecordPagesTest : public testing_support::RegisterWindowTest
{
protected:
    // Writes data/2007.dbx with the records, logs in with full access or as a guest and fills the list.
    void openDatabase(const std::vector<baza::RequestRecord>& records, bool fullAccess = true);
};

// A record with every field set, so that a page shows which field went where.
baza::RequestRecord fullRecord(const std::string& firstName, const std::string& lastName, const std::string& birthDate,
                               const std::string& school, const std::string& number,
                               const std::string& status = "Poradnia");
