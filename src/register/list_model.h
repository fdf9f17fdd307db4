// The list's rows: the stored bytes of the five shown fields of each application, decoded only when the view
// asks for a text, ordered by first name, or by another column when the clerk asks (sort).
#pragma once

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/date_picker.h"
#include "platform/report_model.h"
#include "register/quick_filter.h"
#include "session/field_presentation.h"
#include "storage/field_table.h"
#include "storage/record_mirror.h"
#include "storage/record_store.h"
#include "storage/records.h"

class ListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The position of a row whose record's place in the file is not known.
    static constexpr std::uint32_t noPosition = UINT32_MAX;

    explicit ListModel(QObject* parent);

    void setHeaders(const QStringList& headers);
    // Removes every row with one reset; the order is by first name again.
    void clear();
    // Records appended between beginAdding and endAdding become rows together, in their sorted places, with one
    // reset; rows already listed come first among equal first names.
    void beginAdding(std::size_t expected = 0);
    void append(std::uint64_t position, const baza::RecordSummary& record);
    void append(std::uint64_t position, const baza::RequestRecord& record)
    {
        append(position, baza::summarize(record));
    }
    void endAdding();
    // One row in its sorted place (after the rows with an equal first name), inserted without a reset, so the
    // current and selected row stay.
    void addRow(std::uint64_t position, const baza::RequestRecord& record);
    // Whether the rows are every record of the file, so that the rows sharing a key are all known.
    void setWholeFile(bool wholeFile) { m_wholeFile = wholeFile; }

    // The five texts of the row at a place in the list, as stored: the birth date as "yyyy-mm-dd" (the view shows
    // it in the system's short date format).
    platform::ReportRow row(int index) const;
    // The plain texts of the row's first name, surname, birth date and school, as the store compares them.
    baza::RecordKey key(int index) const;
    // What the row shows (its status is not kept), to find the same application again after a refill.
    baza::RecordSummary shown(int index) const;
    // The place in the list of the row that shows exactly what application shows (its status aside), or -1.
    int rowShowing(const baza::RecordSummary& application) const;
    // Whether a record holds exactly the row's key.
    bool holdsKey(int index, const baza::RequestRecord& record) const;
    // The rows in the order they were added (a fill by a walk adds them in the file's order), as entries
    // 0 to rowCount() - 1: the place in the list of each entry.
    std::vector<int> entryRows() const;
    // Where the entry's own record stood in the file when it was listed; nothing when that is not known.
    std::optional<std::uint64_t> entryPosition(int entry) const;
    // Whether a record holds exactly the entry's five shown fields.
    bool entryShows(int entry, const baza::RequestRecord& record) const;
    // The position of the record that a walk by the row's key finds (the last one with that key), when the list
    // can tell it without reading the file.
    std::optional<std::uint64_t> knownPosition(int index) const;

    // Shows only the rows whose surname, first name, number, school or applicant (applicantAt gives its stored
    // bytes by the row's position in the file) hold every word of filter, in the same order; an empty filter shows
    // every row again. The rows, the entries and the count are then those shown, for the view, printing and the
    // export alike; a fill or a sort keeps the filter.
    void setFilter(const QuickFilter& filter, std::function<std::string_view(std::uint32_t)> applicantAt);
    bool filtered() const { return m_filtered; }
    // Every row of the list, whether shown or not.
    int totalRows() const { return static_cast<int>(m_order.size()); }

    // Orders the rows by a column: names and schools in the Polish order, dates by date, numbers by value; rows
    // that are equal there keep the first name order. The selected and current rows stay on their applications.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    using FirstName = baza::FieldText<baza::Field::FirstName>;
    // The list is ordered by first names unless the clerk asks for another column.
    static constexpr int firstNameColumn = session::presentationOf(baza::Field::FirstName).listColumn;
    static constexpr int birthDateColumn = session::presentationOf(baza::Field::BirthDate).listColumn;

    // The first name stands in m_names, once for all the rows that share it.
    struct Row
    {
        std::uint32_t position;
        std::uint32_t name;
        baza::FieldText<baza::Field::LastName> lastName;
        baza::FieldText<baza::Field::BirthDate> birthDate;
        baza::FieldText<baza::Field::School> school;
        baza::FieldText<baza::Field::Number> number;
    };

    // The row shown at a place in the list, and the row of an entry.
    std::uint32_t idAt(int index) const { return (m_filtered ? m_shown : m_order)[static_cast<std::size_t>(index)]; }
    std::uint32_t entryId(int entry) const
    {
        return m_filtered ? m_entries[static_cast<std::size_t>(entry)] : static_cast<std::uint32_t>(entry);
    }
    const Row& rowAt(int index) const { return m_rows[idAt(index)]; }
    // The place in the list of each row (by id), -1 for a row the filter hides.
    std::vector<int> placesOfRows() const;
    // The rows that the filter lets through, of all rows or (narrowing) of those shown now: the entries in the order
    // added, the shown rows in the list's order.
    struct Chosen
    {
        std::vector<std::uint32_t> entries;
        std::vector<std::uint32_t> shown;
    };
    Chosen chooseRows(bool narrowing) const;
    // m_shown and m_entries: the rows chosen.
    void applyFilter(bool narrowing);
    // The stored bytes that the row shows in a column of the list.
    std::string_view storedAt(const Row& row, int column) const;
    bool holds(const Row& row, const baza::RequestRecord& record) const;
    std::uint32_t nameId(const FirstName& firstName);
    // Gives every first name its rank in the collator's order; equal names by the collator share one.
    void rankNames();
    // m_order becomes every row ordered by the rank of its first name, rows of one rank in the order added, then
    // (stably) by the sort column's ranks when another column is chosen.
    void orderRows();
    // Each row's rank in the sort column (a row's stored text has one rank; first names equal by the collator share
    // one), with how many ranks there are in rankCount.
    std::vector<std::uint32_t> columnRanks(std::uint32_t& rankCount) const;
    bool byFirstNames() const { return m_sortColumn == firstNameColumn && m_sortOrder == Qt::AscendingOrder; }

    QCollator m_collator;
    platform::DateTexts m_dates;
    QStringList m_headers;
    std::vector<Row> m_rows;
    std::vector<std::uint32_t> m_order;
    // While a filter is set: the rows it shows, in the list's order, and the same rows in the order added (the
    // entries).
    bool m_filtered = false;
    QuickFilter m_filter;
    std::function<std::string_view(std::uint32_t)> m_applicantAt;
    // From this many rows to look through, the filter uses a second thread.
    static constexpr std::size_t parallelFilterRows = 8192;
    std::vector<std::uint32_t> m_shown;
    std::vector<std::uint32_t> m_entries;
    bool m_wholeFile = false;
    int m_sortColumn = firstNameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    // Each distinct first name once, with one collation key, kept across fills: a refill of the same file
    // computes no key at all.
    std::vector<FirstName> m_names;
    std::vector<QCollatorSortKey> m_keys;
    std::vector<std::uint32_t> m_ranks;
    // The id of each stored first name, looked up by its bytes without a copy.
    struct StoredHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view stored) const { return std::hash<std::string_view>{}(stored); }
    };
    std::unordered_map<std::string, std::uint32_t, StoredHash, std::equal_to<>> m_nameIds;
};
