/*
 * Keeps a sorted table for views in two parallel vectors: m_keys[i] is the collation key of
 * m_rows[i], so every change must touch both in the same order. Bulk loads go through sortedOrder
 * and one model reset, while addRow finds its place by binary search and announces a single
 * insertion. Keys are computed once per row, so later comparisons need no collator.
 */
#include "platform/report_model.h"

#include <QLocale>
#include <algorithm>

namespace platform {

ReportModel::ReportModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_collator(QLocale())
{
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
}

void ReportModel::setHeaders(const QStringList& headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ReportModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_keys.clear();
    endResetModel();
}

// Returns indexes instead of moving rows, so the caller moves each row once. keys is appended to
// and must come in empty; it stays in the input's order, so keys[i] belongs to rows[i] and not to
// the i-th sorted row.
std::vector<std::size_t> ReportModel::sortedOrder(const std::vector<ReportRow>& rows,
                                                  std::vector<QCollatorSortKey>& keys) const
{
    std::vector<std::size_t> order(rows.size());
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        order[i] = i;
        keys.push_back(m_collator.sortKey(rows[i][0]));
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    return order;
}

void ReportModel::setRows(std::vector<ReportRow> rows)
{
    std::vector<QCollatorSortKey> keys;
    const std::vector<std::size_t> order = sortedOrder(rows, keys);
    beginResetModel();
    m_rows.clear();
    m_keys.clear();
    m_rows.reserve(rows.size());
    m_keys.reserve(rows.size());
    for (const std::size_t i : order) {
        // Row and key are taken by the same index, which keeps the two vectors aligned.
        m_rows.push_back(std::move(rows[i]));
        m_keys.push_back(std::move(keys[i]));
    }
    endResetModel();
}

void ReportModel::addRows(std::vector<ReportRow> rows)
{
    if (m_rows.empty()) {
        setRows(std::move(rows));
        return;
    }
    std::vector<QCollatorSortKey> keys;
    const std::vector<std::size_t> order = sortedOrder(rows, keys);
    std::vector<ReportRow> mergedRows;
    std::vector<QCollatorSortKey> mergedKeys;
    mergedRows.reserve(m_rows.size() + rows.size());
    mergedKeys.reserve(m_rows.size() + rows.size());
    std::size_t old = 0;
    // Merges two sorted runs. With A, C listed and C, B added, order is 1, 0: A passes before B,
    // then the old C before the new one, giving A, B, C, C.
    for (const std::size_t i : order) {
        // Rows already listed come first among equal first names: they were added earlier.
        while (old < m_rows.size() && m_keys[old].compare(keys[i]) <= 0) {
            mergedRows.push_back(std::move(m_rows[old]));
            mergedKeys.push_back(std::move(m_keys[old]));
            ++old;
        }
        mergedRows.push_back(std::move(rows[i]));
        mergedKeys.push_back(std::move(keys[i]));
    }
    // What is left sorts after every new row.
    for (; old < m_rows.size(); ++old) {
        mergedRows.push_back(std::move(m_rows[old]));
        mergedKeys.push_back(std::move(m_keys[old]));
    }
    beginResetModel();
    m_rows = std::move(mergedRows);
    m_keys = std::move(mergedKeys);
    endResetModel();
}

void ReportModel::addRow(const ReportRow& row)
{
    QCollatorSortKey key = m_collator.sortKey(row[0]);
    // The first key greater than the new one, so the row lands behind its equals: B added to A, B,
    // C gets index 2.
    const auto at =
        std::upper_bound(m_keys.begin(), m_keys.end(), key,
                         [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
    // Taken before the insertion, which invalidates the iterator; the row needs the same position.
    const int index = static_cast<int>(at - m_keys.begin());
    beginInsertRows({}, index, index);
    m_keys.insert(at, std::move(key));
    m_rows.insert(m_rows.begin() + index, row);
    endInsertRows();
}

int ReportModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, and a tree view does ask.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant ReportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return m_rows[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // With fewer headers than columns, the remaining ones get an empty value.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headers.size())
        return m_headers[section];
    return {};
}

} // namespace platform
