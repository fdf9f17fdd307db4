// The spreadsheet exports of what the list shows, in the list's order: every field of each listed application for
// the clerk, the list's own five columns for a guest.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "session/listed_rows.h"
#include "session/pieced_text.h"
#include "storage/record_store.h"

namespace session {

struct ListCsv
{
    PiecedText text;
    int rows = 0;
    // Rows whose application the file no longer holds (another PC changed it since the list was filled):
    // written with the list's five texts only.
    int missing = 0;
    // False when the file could not be read whole, and then there is no text: failure says why, with storage's own
    // warnings, which were kept for it instead of being shown.
    bool complete = true;
    QString failure;
    // Not complete because the clerk stopped the wait for another PC.
    bool cancelled = false;
};

// Finds the application behind each row in one walk of the file: at the row's position while the record there
// still shows the row, otherwise by the row's five texts.
ListCsv listCsv(const baza::StoreContext& store, const ListedRows& list);

// The list's five columns under the list's captions, as the list shows them; no walk of the file.
PiecedText listedRowsCsv(const ListedRows& list);

} // namespace session
