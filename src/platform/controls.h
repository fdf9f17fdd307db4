// The control behaviours the pages rely on, built once over Qt's widgets.
#pragma once

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeView>
#include <QValidator>
#include <array>
#include <vector>

namespace platform {

// Drops what Windows-1250 cannot hold and control characters, and upper-cases when asked, as text is typed,
// pasted or set by the program, so the change handler only ever sees the converted text.
class StoredTextValidator : public QValidator
{
public:
    StoredTextValidator(bool upperCase, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    bool m_upperCase;
};

// A single-line edit box over stored text.
class EditBox : public QLineEdit
{
    Q_OBJECT
public:
    EditBox(const QString& name, int maxLength, bool upperCase, QWidget* parent);
};

// A multi-line box whose limit counts a line break as two characters, as it is stored (CR LF).
class MemoBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    MemoBox(const QString& name, int maxStored, QWidget* parent);
    // The text with CR LF line breaks, as stored.
    QString storedText() const;
    void setStoredText(const QString& text);
    int maxStored() const { return m_maxStored; }

private:
    void enforce(int position, int added);

    int m_maxStored;
    bool m_enforcing = false;
};

// A drop-down list the user can only choose from. Replacing its entries leaves nothing chosen.
class ChoiceBox : public QComboBox
{
    Q_OBJECT
public:
    ChoiceBox(const QString& name, QWidget* parent);
    void replaceItems(const QStringList& items);
    QStringList items() const;

signals:
    // The keyboard focus entered the box from another control (mouse or Tab), not a window reactivation.
    void entered();

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// A date picker in the system's short date format with a drop-down calendar.
class DatePicker : public QDateEdit
{
    Q_OBJECT
public:
    DatePicker(const QString& name, QWidget* parent);
    // "yyyy-mm-dd", as dates are stored.
    QString dateText() const;

protected:
    // Tab leaves the picker as it leaves any other box; the arrow keys move between day, month and year.
    bool focusNextPrevChild(bool next) override;
};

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

// The report list: whole rows selected, one at a time, headers that do not sort, no editing.
class ReportView : public QTreeView
{
    Q_OBJECT
public:
    ReportView(const QString& name, ReportModel* model, QWidget* parent);
    ReportModel* reportModel() const { return m_model; }
    // The row holding the focus mark, or -1.
    int currentRow() const;
    void makeCurrent(int row);

signals:
    void listClicked();
    // A key that types a character; navigation keys raise none.
    void listKeyPressed(const QString& text);
    void listDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    ReportModel* m_model;
    // The release that ends a double click is no click of its own.
    bool m_releaseEndsDoubleClick = false;
};

// A page control whose userChanged runs only when the user changes the page, not when the program does.
class PageControl : public QTabWidget
{
    Q_OBJECT
public:
    PageControl(const QString& name, QWidget* parent);
    void setActivePage(int index);

signals:
    void userChanged(int index);

private:
    bool m_programmatic = false;
};

} // namespace platform
