// What the list shows, as printing and the spreadsheet export read it; the list's model implements it.
#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/report_model.h"
#include "storage/records.h"

namespace session {

class ListedRows
{
public:
    virtual ~ListedRows() = default;
    virtual int rowCount() const = 0;
    // The five texts of the row at a place in the list, top to bottom.
    virtual platform::ReportRow texts(int row) const = 0;

    // The rows in the order they were listed, which for a list filled by a walk is the order of the file, as
    // entries 0 to rowCount() - 1: the place in the list of each entry. Going through the entries instead of the
    // rows reads the list's own data in the order it lies.
    virtual std::vector<int> entryRows() const = 0;
    // Where the entry's application stood in the file when it was listed; nothing when that is not known.
    virtual std::optional<std::uint64_t> entryPosition(int entry) const = 0;
    // Whether a record still holds the five shown fields of the entry, byte for byte. The export asks from two
    // threads at once (of different entries), so it only reads.
    virtual bool entryShows(int entry, const baza::RequestRecord& record) const = 0;

    // Columns of a view's own that its exports write before every field (the days that an application has been
    // waiting); none for the list.
    virtual QStringList leadingCaptions() const { return {}; }
    virtual QStringList leadingTexts(int /*row*/) const { return {}; }
};

} // namespace session
