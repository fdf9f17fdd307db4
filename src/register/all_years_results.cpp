/*
 * Runs one search over the databases of several years and lists the hits in a table. search
 * empties the model, gathers rows through a callback into add, and has showAdded sort them before
 * it fills in the count and the line about what was left out. Rows change without a signal to the
 * view between clear and showAdded, so showAdded must follow each series of add calls. A row
 * remembers its file and its position there, from which openCurrentRow builds the request to open
 * it.
 */
#include "register/all_years_results.h"

#include <QCollator>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/busy_guard.h"
#include "register/page_context.h"
#include "session/all_years.h"
#include "session/field_presentation.h"
#include "session/walk_warnings.h"

namespace {

template <std::size_t N> QString plain(const baza::ShortText<N>& field)
{
    return platform::fromStored(baza::fieldText(field));
}

QString shownField(const baza::RecordSummary& record, baza::Field field)
{
    using F = baza::Field;
    switch (field) {
    case F::FirstName:
        return plain(record.firstName);
    case F::LastName:
        return plain(record.lastName);
    case F::BirthDate:
        return plain(record.birthDate);
    case F::School:
        return plain(record.school);
    case F::Number:
        return plain(record.number);
    default:
        return {};
    }
}

// The model puts the year in column 0, so each column of the ordinary list stands one further to
// the right here.
constexpr int birthDateColumn = session::presentationOf(baza::Field::BirthDate).listColumn + 1;

} // namespace

YearsModel::YearsModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_headers(QStringList{QStringLiteral("Rok")} + session::listCaptions())
{
}

void YearsModel::clear()
{
    beginResetModel();
    m_files.clear();
    m_rows.clear();
    endResetModel();
}

void YearsModel::add(const std::string& fileName, std::uint64_t position, const baza::RecordSummary& record)
{
    // Only the last name is compared, so the rows of one file must arrive together: files a, a, b
    // give m_files {a, b} and the indexes 0, 0, 1.
    if (m_files.empty() || m_files.back() != fileName)
        m_files.push_back(fileName);
    m_rows.push_back(Row{m_files.size() - 1, position, record});
}

void YearsModel::showAdded()
{
    QCollator collator{QLocale()};
    // Each sort key is made once per row, as the sort compares a row many times. keys[i] belongs
    // to m_rows[i], so m_rows must keep its order until the sort is done.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(m_rows.size());
    for (const Row& row : m_rows)
        keys.push_back(collator.sortKey(plain(row.record.lastName) + QLatin1Char('\n') + plain(row.record.firstName)));
    // The sort moves indexes instead of rows, which keeps rows and keys matched. Being stable, it
    // leaves rows of the same year and name in the order they were found.
    std::vector<std::size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The files come in ascending order of their names: the newest year is the last one.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // A higher file index goes first: with files 0, 1 and 2, the rows of 2 open the list.
        // Names decide only within one file.
        if (m_rows[a].file != m_rows[b].file)
            return m_rows[a].file > m_rows[b].file;
        return keys[a].compare(keys[b]) < 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (const std::size_t index : order)
        sorted.push_back(m_rows[index]);
    // The sorting is finished by now, so the reset encloses nothing but the exchange of the rows.
    beginResetModel();
    m_rows = std::move(sorted);
    endResetModel();
}

// row must lie between 0 and rowCount() - 1, as nothing here checks it; the same holds for
// position and key. The reference points into m_files and lasts until the next clear or add.
const std::string& YearsModel::fileName(int row) const
{
    return m_files[m_rows[static_cast<std::size_t>(row)].file];
}

std::uint64_t YearsModel::position(int row) const
{
    return m_rows[static_cast<std::size_t>(row)].position;
}

// The key takes the fields as the record holds them, without the conversion to display text that
// plain makes.
baza::RecordKey YearsModel::key(int row) const
{
    const baza::RecordSummary& record = m_rows[static_cast<std::size_t>(row)].record;
    return {baza::fieldText(record.firstName), baza::fieldText(record.lastName), baza::fieldText(record.birthDate),
            baza::fieldText(record.school)};
}

int YearsModel::rowCount(const QModelIndex& parent) const
{
    // A table has no rows below a cell, so a valid parent gives 0; columnCount does the same.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int YearsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant YearsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    // The year comes from the file's name, not from the record. The other columns step back by
    // one: column 1 asks for listed field 0.
    if (index.column() == 0)
        return session::yearOf(m_files[row.file]);
    const QString text = shownField(row.record, session::listedField(index.column() - 1));
    return index.column() == birthDateColumn ? m_dates.storedText(text) : text;
}

QVariant YearsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headers.size())
        return m_headers[section];
    return {};
}

AllYearsResults::AllYearsResults(PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("AllYearsResults"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("AllYearsCount"));
    m_model = new YearsModel(this);
    m_view = new platform::ReportView(QStringLiteral("AllYearsList"), m_model, this);
    m_view->setColumnWidth(0, 50);
    m_view->setColumnWidth(1, 100);
    m_view->setColumnWidth(2, 110);
    // The date column is never narrower than its caption.
    m_view->setColumnWidth(3, std::max(85, m_view->header()->sectionSizeHint(3)));
    m_view->header()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_leftOut = new QLabel(this);
    m_leftOut->setObjectName(QStringLiteral("AllYearsLeftOut"));
    m_leftOut->setWordWrap(true);
    m_leftOut->setStyleSheet(QStringLiteral("color: #a00000;"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_count);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_leftOut);
    connect(m_view, &platform::ReportView::listDoubleClicked, this, &AllYearsResults::openCurrentRow);
    // The results stay out of sight until a search has run.
    hide();
}

void AllYearsResults::search(const baza::SearchCriteria& criteria)
{
    session::RegisterSession* session = m_context.session();
    // Without a session nothing is touched, so an earlier result stays as it was.
    if (!session)
        return;
    m_model->clear();
    // Declared outside the block because its leftOut is read after it. If the search throws,
    // nothing is assigned and it keeps its initial state.
    session::YearsSearched searched;
    {
        // The block sets how long the busy window is shown: it goes when the block ends, before
        // the labels are filled in and the list takes the keyboard.
        BusyGuard busy(m_context);
        const baza::StoreContext store = m_context.store();
        session::WalkWarnings warnings(store.notices, session::WalkWarnings::Mode::Show);
        // As on the search page, a failure only ends the gathering: the rows found so far are the result.
        try {
            searched = session::searchAllYears(
                *session, warnings.watching(store), criteria,
                [&](const std::string& fileName, std::uint64_t position, const baza::RecordSummary& record) {
                    m_model->add(fileName, position, record);
                });
        } catch (...) {
        }
        // Stands after the catch so that rows gathered before a failure are sorted and shown too.
        m_model->showAdded();
    }
    const int rows = m_model->rowCount();
    m_count->setText(rows == 0 ? QStringLiteral("We wszystkich latach nie znaleziono żadnego wniosku.")
                               : QStringLiteral("Znalezione we wszystkich latach: %1").arg(rows));
    const QString leftOut = session::leftOutLine(searched.leftOut);
    m_leftOut->setText(leftOut);
    m_leftOut->setVisible(!leftOut.isEmpty());
    show();
    // An empty list has no row to make current, so the keyboard then stays where it was.
    if (rows > 0) {
        m_view->makeCurrent(0);
        m_view->setFocus(Qt::OtherFocusReason);
    }
}

void AllYearsResults::openCurrentRow()
{
    const int row = m_view->currentRow();
    if (row < 0)
        return;
    // Another year's record is read where it was found; the open database's is opened as a search result is.
    const std::string& fileName = m_model->fileName(row);
    // With no session open, own is false and the row's position is sent along with its key; for
    // the open database the key goes alone.
    const bool own = m_context.session() && fileName == m_context.session()->place().databaseFileName;
    emit openRequested(fileName, m_model->key(row),
                       own ? std::nullopt : std::optional<std::uint64_t>(m_model->position(row)));
}
