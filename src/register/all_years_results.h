// What a search in every year found: the year first, then the list's five columns, and one line under them naming
// the years that were not searched. A row opens its application on the show/change page, another year's read-only.
#pragma once

#include <QAbstractTableModel>
#include <QCollatorSortKey>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/date_picker.h"
#include "storage/record_mirror.h"
#include "storage/record_store.h"

class PageContext;
class QLabel;

namespace platform {
class ReportView;
}

class YearsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit YearsModel(QObject* parent);

    void clear();
    // Found rows wait until showAdded, which orders every row (the newest year first, then by surname and first
    // name) with one reset.
    void add(const std::string& fileName, std::uint64_t position, const baza::RecordSummary& record);
    void showAdded();

    const std::string& fileName(int row) const;
    std::uint64_t position(int row) const;
    baza::RecordKey key(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row
    {
        std::size_t file;
        std::uint64_t position;
        baza::RecordSummary record;
    };

    std::vector<std::string> m_files;
    std::vector<Row> m_rows;
    QStringList m_headers;
    platform::DateTexts m_dates;
};

class AllYearsResults : public QWidget
{
    Q_OBJECT
public:
    explicit AllYearsResults(PageContext& context, QWidget* parent);

    // Searches every database of the data folder with criteria and shows what was found.
    void search(const baza::SearchCriteria& criteria);
    platform::ReportView* view() const { return m_view; }

signals:
    // The application of a row is to be opened: fileName names its database in the data folder.
    void openRequested(const std::string& fileName, const baza::RecordKey& key, std::optional<std::uint64_t> position);

private:
    void openCurrentRow();

    PageContext& m_context;
    QLabel* m_count;
    YearsModel* m_model;
    platform::ReportView* m_view;
    QLabel* m_leftOut;
};
