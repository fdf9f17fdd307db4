// The spreadsheet export of what the list shows: every field of each listed application, in the list's order.
#pragma once

#include <string>
#include <vector>

#include "report/listed_rows.h"
#include "report/pieced_text.h"
#include "storage/record_store.h"

namespace report {

struct ListCsv
{
    PiecedText text;
    int rows = 0;
    // Rows whose application the file no longer holds (another PC changed it since the list was filled):
    // written with the list's five texts only.
    int missing = 0;
    // False when the file could not be read whole; the store has warned already.
    bool complete = true;
};

// Finds the application behind each row in one walk of the file: at the row's position while the record there
// still shows the row, otherwise by the row's five texts.
ListCsv listCsv(const baza::StoreContext& store, const ListedRows& list);

} // namespace report
