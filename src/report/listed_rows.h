// What the list shows, as printing and the spreadsheet export read it; the list's model implements it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/report_model.h"
#include "storage/records.h"

namespace report {

class ListedRows
{
public:
    virtual ~ListedRows() = default;
    virtual int rowCount() const = 0;
    // The five texts of the row at a place in the list, top to bottom.
    virtual platform::ReportRow texts(int row) const = 0;
    // Where the row's application stood in the file when the list was filled; nothing when that is not known.
    virtual std::optional<std::uint64_t> position(int row) const = 0;
    // Whether a record still holds the five shown fields of the row, byte for byte.
    virtual bool shows(int row, const baza::RequestRecord& record) const = 0;
};

} // namespace report
