#include "register/list_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "platform/controls.h"
#include "register/page_context.h"
#include "session/app_state.h"
#include "storage/record_store.h"

namespace {

// Passes storage's warnings on and notes that one was shown: after a warning the rows may lack records.
class WarningWatch : public baza::StorageNotices
{
public:
    explicit WarningWatch(baza::StorageNotices& shown)
        : m_shown(shown)
    {
    }
    void warning(const std::string& text) override
    {
        warned = true;
        m_shown.warning(text);
    }
    void showBusy() override { m_shown.showBusy(); }
    void hideBusy() override { m_shown.hideBusy(); }

    bool warned = false;

private:
    baza::StorageNotices& m_shown;
};

baza::StoreContext withNotices(const baza::StoreContext& ctx, baza::StorageNotices& notices)
{
    return {ctx.path, notices, ctx.faults, ctx.locking, ctx.lockTimeoutMs};
}

// The records a file of this size holds, so that the rows are allocated once.
std::size_t expectedRecords(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size <= baza::headerSize)
        return 0;
    return static_cast<std::size_t>(
        std::min<std::uintmax_t>((size - baza::headerSize) / baza::recordSize, baza::maxRecords));
}

QWidget* strip(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setFixedHeight(41);
    return widget;
}

} // namespace

ListPage::ListPage(PageContext& context)
    : m_context(context)
{
    setObjectName(QStringLiteral("TabSheet3"));

    QWidget* top = strip(this);
    m_base = new QLabel(top);
    m_base->setObjectName(QStringLiteral("labelx"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(m_base);

    m_model = new ListModel(this);
    m_model->setHeaders({QStringLiteral("Imię"), QStringLiteral("Nazwisko"), QStringLiteral("Data urodzenia"),
                         QStringLiteral("Szkoła"), QStringLiteral("Numer")});
    m_view = new platform::ReportView(QStringLiteral("ListView1"), m_model, this);
    QWidget* results = searchResultsLine();
    // This font is wider than the one the list was first laid out for: the date column is never narrower than its
    // caption, the number column (five digits at most) is as wide as its caption, first names (which are short)
    // give up a little, and the school column takes what is left, so that no caption and no usual school name is
    // cut, also when the scroll bar shows.
    QHeaderView* header = m_view->header();
    m_view->setColumnWidth(0, 100);
    m_view->setColumnWidth(1, 120);
    m_view->setColumnWidth(2, std::max(70, header->sectionSizeHint(2)));
    m_view->setColumnWidth(4, header->sectionSizeHint(4));
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    connect(m_view, &platform::ReportView::listClicked, this, &ListPage::ListView1Click);
    connect(m_view, &platform::ReportView::listKeyPressed, this, &ListPage::ListView1KeyPress);
    connect(m_view, &platform::ReportView::listDoubleClicked, this, &ListPage::ListView1DblClick);

    QWidget* bottom = strip(this);
    auto* caption = new QLabel(QStringLiteral("Wniosków na liście : "), bottom);
    caption->setObjectName(QStringLiteral("Label24"));
    m_count = new QLabel(bottom);
    m_count->setObjectName(QStringLiteral("Label25"));
    m_count->setStyleSheet(QStringLiteral("color: red;"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addWidget(caption);
    bottomLayout->addWidget(m_count);
    bottomLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(results);
    layout->addWidget(m_view, 1);
    layout->addWidget(bottom);
}

void ListPage::refillList()
{
    m_model->clear();
    const baza::StoreContext shown = m_context.store();
    WarningWatch watch(shown.notices);
    const baza::StoreContext store = withNotices(shown, watch);
    // Rows handed over before a failure are kept and counted.
    m_model->beginAdding(expectedRecords(store.path));
    const bool ok = baza::readAllIndexed(
        store, [&](std::uint64_t position, const baza::RequestRecord& record) { m_model->append(position, record); });
    m_model->endAdding();
    m_model->setWholeFile(ok && !watch.warned);
    m_results->hide();
    setCount(m_model->rowCount());
}

QWidget* ListPage::searchResultsLine()
{
    m_results = new QWidget(this);
    m_results->setObjectName(QStringLiteral("SearchResults"));
    m_resultsLabel = new QLabel(m_results);
    m_resultsLabel->setObjectName(QStringLiteral("SearchResultsLabel"));
    m_showAll = new QPushButton(QStringLiteral("Pokaż wszystkie"), m_results);
    m_showAll->setObjectName(QStringLiteral("ShowAllButton"));
    auto* layout = new QHBoxLayout(m_results);
    layout->setContentsMargins(9, 2, 9, 2);
    layout->addWidget(m_resultsLabel);
    layout->addStretch(1);
    layout->addWidget(m_showAll);
    m_results->hide();
    connect(m_showAll, &QPushButton::clicked, this, &ListPage::refillList);
    return m_results;
}

void ListPage::showSearchResults()
{
    const int rows = rowCount();
    QString line = QStringLiteral("Wyniki wyszukiwania: %1").arg(rows);
    if (rows == 0)
        line += QStringLiteral(" – nie znaleziono żadnego wniosku");
    m_resultsLabel->setText(line);
    // A guest is shown only what was searched for.
    m_showAll->setVisible(m_context.state().fullAccess);
    m_results->show();
    setCount(rows);
}

void ListPage::addListRow(const baza::RequestRecord& record)
{
    m_model->addRow(ListModel::noPosition, record);
}

void ListPage::appendRow(std::uint64_t position, const baza::RequestRecord& record)
{
    m_model->append(position, record);
}

void ListPage::showAddedRows()
{
    m_model->endAdding();
    setCount(m_model->rowCount());
}

void ListPage::clearRows()
{
    m_model->clear();
    setCount(0);
}

void ListPage::setCount(int rows)
{
    m_count->setText(QString::number(rows));
}

int ListPage::rowCount() const
{
    return m_model->rowCount();
}

int ListPage::currentRow() const
{
    return m_view->currentRow();
}

void ListPage::showRow(int row)
{
    m_view->makeCurrent(row);
    m_view->setFocus();
}

void ListPage::ListView1DblClick()
{
    if (!m_view->selectionModel()->hasSelection())
        return;
    int row = m_view->currentRow();
    if (row < 0)
        row = m_view->selectionModel()->selectedRows().value(0).row();
    emit openRequested(m_model->key(row), m_model->knownPosition(row));
}
