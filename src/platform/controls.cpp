/*
 * Form controls and a report list built on Qt widgets. The text boxes drop what the storage
 * encoding cannot hold while the user types or pastes, so the text read from them needs no second
 * filter. The report model keeps its rows sorted by their first cell, with a parallel list of sort
 * keys that has to change together with the rows, and the view shows that order without sorting of
 * its own. The list, the drop-down and the page control turn Qt's events into signals for what the
 * user did, leaving out focus returns and page changes made by the program.
 */
#include "platform/controls.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <utility>

#include "platform/text_codec.h"

namespace platform {

StoredTextValidator::StoredTextValidator(bool upperCase, QObject* parent)
    : QValidator(parent)
    , m_upperCase(upperCase)
{
}

// Never refuses input: it rewrites the text in place and calls the result acceptable, so a paste
// with a few bad characters keeps the good ones. The cursor moves back by one for each character
// dropped before it: "a", tab, "b" with the cursor at 3 becomes "ab" with the cursor at 2.
QValidator::State StoredTextValidator::validate(QString& input, int& pos) const
{
    QString result;
    result.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        QChar c = input[i];
        // Raised before the check, so that the character tested is the one that will be stored.
        if (m_upperCase)
            c = c.toUpper();
        if (c.unicode() >= 32 && isStorable(c))
            result.append(c);
        else if (i < pos)
            --newPos;
    }
    input = result;
    pos = std::clamp(newPos, 0, static_cast<int>(result.size()));
    return Acceptable;
}

EditBox::EditBox(const QString& name, int maxLength, bool upperCase, QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(name);
    setMaxLength(maxLength);
    // The box is the validator's parent and deletes it.
    setValidator(new StoredTextValidator(upperCase, this));
}

MemoBox::MemoBox(const QString& name, int maxStored, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_maxStored(maxStored)
{
    setObjectName(name);
    setTabChangesFocus(true);
    // The signal comes for typing, pasting and setPlainText alike, so text set by the program is
    // held to the same limit.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { enforce(position, added); });
}

QString MemoBox::storedText() const
{
    // The document has one character for a line end and the stored text has two; enforce counts
    // with the stored length.
    return toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void MemoBox::setStoredText(const QString& text)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(plain);
}

// Removes from what was just inserted the characters that cannot be stored, then as much of its end as
// the limit needs; what stood before stays as it was.
void MemoBox::enforce(int position, int added)
{
    // The insertText below raises contentsChange again, and the flag stops that inner call. A pure
    // removal cannot break the limit.
    if (m_enforcing || added <= 0)
        return;
    m_enforcing = true;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    // The count of added characters can take in the document's closing paragraph mark, which no
    // cursor can pass; the last valid position is characterCount() - 1.
    cursor.setPosition(std::min(position + added, document()->characterCount() - 1), QTextCursor::KeepAnchor);
    // A selection marks line ends with the paragraph separator, toPlainText with a line feed. Both
    // have to use the same character for the counts below to match.
    const QString inserted = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QString kept;
    for (const QChar c : inserted)
        if (c == QLatin1Char('\n') || (c.unicode() >= 32 && isStorable(c)))
            kept.append(c);
    const QString all = toPlainText();
    const int before = static_cast<int>(all.size() - inserted.size());
    // Stored length of the text outside the insertion, with one more for each of its line ends.
    // With a limit of 8, "x", line end, "y" pasted after "ab", line end, "cd" gives before = 5 and
    // restStored = 6, so room is 2: "x" fits, the line end needs 2 of the 1 left, and only "x"
    // stays.
    const int restStored = before + static_cast<int>(all.count(QLatin1Char('\n')) - inserted.count(QLatin1Char('\n')));
    int room = m_maxStored - restStored;
    QString fitting;
    for (const QChar c : kept) {
        const int cost = c == QLatin1Char('\n') ? 2 : 1;
        // Stops instead of skipping, so that what stays is an unbroken beginning of the insertion.
        if (cost > room)
            break;
        room -= cost;
        fitting.append(c);
    }
    // Text that fits is left alone, so ordinary typing does not disturb the cursor. Otherwise
    // insertText replaces the selected insertion.
    if (fitting != inserted) {
        cursor.insertText(fitting);
        setTextCursor(cursor);
    }
    m_enforcing = false;
}

ChoiceBox::ChoiceBox(const QString& name, QWidget* parent)
    : QComboBox(parent)
{
    setObjectName(name);
    setEditable(false);
    setCurrentIndex(-1);
}

void ChoiceBox::replaceItems(const QStringList& items)
{
    clear();
    addItems(items);
    // Qt chooses the first entry when entries are added to an empty box, so the choice is taken
    // back afterwards.
    setCurrentIndex(-1);
}

QStringList ChoiceBox::items() const
{
    QStringList result;
    for (int i = 0; i < count(); ++i)
        result.append(itemText(i));
    return result;
}

void ChoiceBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // Only the user moving into the box counts: Qt also gives the focus back when the window is reactivated,
    // a popup closes or the box's page is shown again, and a choice must survive those.
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        emit entered();
        break;
    default:
        break;
    }
}

DatePicker::DatePicker(const QString& name, QWidget* parent)
    : QDateEdit(parent)
{
    setObjectName(name);
    setCalendarPopup(true);
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    setMinimumDate(QDate(1900, 1, 1));
}

// The same form whatever the locale shows in the box; as text, such dates sort in date order.
QString DatePicker::dateText() const
{
    return date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool DatePicker::focusNextPrevChild(bool next)
{
    // Skips the date edit's own handling, which moves Tab from day to month to year, so Tab leaves
    // the box at once.
    return QWidget::focusNextPrevChild(next);
}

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

// Gives the order as indexes into rows and fills keys in the original order of rows: first cells
// "C", "A", "B" give 1, 2, 0. The stable sort keeps equal cells as they came.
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
        // Each index stands in order once, so no row or key is moved from twice.
        m_rows.push_back(std::move(rows[i]));
        m_keys.push_back(std::move(keys[i]));
    }
    endResetModel();
}

// Merges two sorted sequences instead of sorting everything again: old A, C and new B, C give A,
// B, old C, new C.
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
    // The place after all equal keys, so a new row follows its equals just as in addRows.
    const auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key,
                                     [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
    // Taken before the insertion, which makes the iterator at invalid.
    const int index = static_cast<int>(at - m_keys.begin());
    beginInsertRows({}, index, index);
    m_keys.insert(at, std::move(key));
    m_rows.insert(m_rows.begin() + index, row);
    endInsertRows();
}

int ReportModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children; without this the tree view would find the whole table again under
    // each row.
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
    // Not checked against the bounds: the index has to be one of the model's present rows, and a
    // row has to hold as many cells as columnCount tells.
    return m_rows[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headers.size())
        return m_headers[section];
    return {};
}

ReportView::ReportView(const QString& name, ReportModel* model, QWidget* parent)
    : QTreeView(parent)
    , m_model(model)
{
    setObjectName(name);
    setModel(model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Spares Qt measuring every row of a long report.
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Grid lines between the cells, as a report list draws them.
    setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d8d8d8; border-bottom: 1px solid #d8d8d8; }"
                                 "QTreeView::item:selected { background: palette(highlight);"
                                 " color: palette(highlighted-text); }"));
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
}

int ReportView::currentRow() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void ReportView::makeCurrent(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        clearSelection();
        setCurrentIndex({});
        return;
    }
    // Making a row current does not scroll the list to it.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    // Sets the current cell; the select that follows marks the whole row.
    setCurrentIndex(m_model->index(row, 0));
    selectionModel()->select(m_model->index(row, 0),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setAutoScroll(scrolls);
}

void ReportView::mousePressEvent(QMouseEvent* event)
{
    // A release lost to a box opened by the double click must not swallow the next click.
    m_releaseEndsDoubleClick = false;
    QTreeView::mousePressEvent(event);
}

// A double click arrives as press, release, double click, release. The first release emits
// listClicked, and the second is swallowed by the flag, which is cleared at every release.
void ReportView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    const bool endsDoubleClick = std::exchange(m_releaseEndsDoubleClick, false);
    if (event->button() == Qt::LeftButton && !endsDoubleClick)
        emit listClicked();
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        // Set before the signal, because a slot may open a box and return only after the release
        // has come or been lost.
        m_releaseEndsDoubleClick = true;
        emit listDoubleClicked();
    }
}

void ReportView::keyPressEvent(QKeyEvent* event)
{
    // Delete carries the text DEL on some systems, yet types nothing.
    const QString text = event->text();
    if (!text.isEmpty() && text != QStringLiteral("\x7f"))
        emit listKeyPressed(text);
    QTreeView::keyPressEvent(event);
}

void ReportView::focusInEvent(QFocusEvent* event)
{
    // Qt makes the first row current when a list without a current row takes the focus; here a list that was
    // emptied keeps no current row until the user picks one.
    const bool hadCurrent = currentIndex().isValid();
    QTreeView::focusInEvent(event);
    // NoUpdate takes away the current row without touching the selection.
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

PageControl::PageControl(const QString& name, QWidget* parent)
    : QTabWidget(parent)
{
    setObjectName(name);
    // currentChanged comes for every change of page, also when the first page is added; the flag
    // sorts out those made through setActivePage.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_programmatic)
            emit userChanged(index);
    });
}

void PageControl::setActivePage(int index)
{
    // Qt emits currentChanged inside setCurrentIndex, so the flag needs to hold only for that
    // call. A direct setCurrentIndex from elsewhere would count as the user's.
    m_programmatic = true;
    setCurrentIndex(index);
    m_programmatic = false;
}

} // namespace platform
