#pragma once

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <array>
#include <vector>

namespace platform {

using ReportRow = std::array<QString, 5>;

// Five-text rows kept in ascending order of their first column by the user's locale; rows with equal first
// texts stay in the order they were added.
class ReportModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ReportModel(QObject* parent);

    void setHeaders(const QStringList& headers);
    void clear();
    // One sort and one model reset for a whole list.
    void setRows(std::vector<ReportRow> rows);
    void addRow(const ReportRow& row);
    // Adds many rows with one sort and one reset; the order is the same as adding them one by one.
    void addRows(std::vector<ReportRow> rows);
    const ReportRow& row(int index) const { return m_rows[static_cast<std::size_t>(index)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The rows' sort keys, and their indexes in sorted order (equal first texts keep their order).
    std::vector<std::size_t> sortedOrder(const std::vector<ReportRow>& rows, std::vector<QCollatorSortKey>& keys) const;

    QCollator m_collator;
    QStringList m_headers;
    std::vector<ReportRow> m_rows;
    std::vector<QCollatorSortKey> m_keys;
};

} // namespace platform
