/*
 * Shows the statistics as a dialog with one tab per category, each holding a table and a bar
 * chart, and hands the same figures to the printer, a PDF or a CSV file. The constructor moves the
 * statistics into m_statistics before it builds the pages, and pages, documents and exports read
 * them from there. Tables and charts are not kept in members: categoryPage gives them numbered
 * object names, by which table and chartView find them again.
 */
#include "report/statistics_window.h"

#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/access.h"
#include "platform/dialogs.h"
#include "report/documents.h"
#include "report/output.h"
#include "report/statistics_chart.h"

namespace report {

namespace {

// Inside a QDialog a push button is auto-default, so Enter pressed in a table could set off
// printing or an export; switching that off leaves each action to its own button or key.
QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* result = new QPushButton(text, parent);
    result->setObjectName(name);
    result->setAutoDefault(false);
    return result;
}

// The item has no owner until setItem hands it to a table. Its flags leave out editing but keep
// selection.
QTableWidgetItem* cell(const QString& text, bool number, bool bold)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) {
        // item->font() returns a copy, so the bold font has to be set back on the item.
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    return item;
}

} // namespace

// Only a reference to dialogs is kept, so it must outlive the window.
StatisticsWindow::StatisticsWindow(session::Statistics statistics, const std::string& databaseFileName,
                                   const QDate& today, platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_statistics(std::move(statistics))
    , m_year(databaseYear(databaseFileName))
    , m_today(today)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(QStringLiteral("Statystyki — baza %1").arg(m_year));
    // Closing deletes the window: create it with new, and don't use a pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* summary = new QLabel(QStringLiteral("Baza %1, wniosków: %2").arg(m_year).arg(m_statistics.total), this);
    summary->setObjectName(QStringLiteral("StatisticsSummary"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("StatisticsTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Zestawienia"));
    // The enum's values serve as indices of categories, so they must stay consecutive from ByMonth
    // to ByStatus. m_tabs has to exist by now, because categoryPage makes it the parent of each
    // page.
    for (int kind = session::ByMonth; kind <= session::ByStatus; ++kind)
        m_tabs->addTab(categoryPage(static_cast<session::ByCategory>(kind)),
                       m_statistics.categories[static_cast<std::size_t>(kind)].tabName);

    auto* print = button(QStringLiteral("StatisticsPrint"), QStringLiteral("&Drukuj…"), this);
    auto* pdf = button(QStringLiteral("StatisticsPdf"), QStringLiteral("&PDF…"), this);
    auto* csv = button(QStringLiteral("StatisticsCsv"), QStringLiteral("&Eksport CSV…"), this);
    auto* close = button(QStringLiteral("StatisticsClose"), QStringLiteral("&Zamknij"), this);
    platform::bindKey(print, QKeySequence::Print);
    connect(print, &QPushButton::clicked, this, &StatisticsWindow::printClicked);
    connect(pdf, &QPushButton::clicked, this, &StatisticsWindow::pdfClicked);
    connect(csv, &QPushButton::clicked, this, &StatisticsWindow::csvClicked);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(pdf);
    buttons->addWidget(csv);
    // The stretch takes the spare width, which keeps the closing button apart at the far end.
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(940, 560);
}

QWidget* StatisticsWindow::categoryPage(session::ByCategory kind)
{
    const session::Category& category = m_statistics.categories[static_cast<std::size_t>(kind)];
    auto* page = new QWidget(m_tabs);
    // One row more than the category has, for the total: 12 rows give a table of 13, with "Razem"
    // at index 12.
    auto* table = new QTableWidget(static_cast<int>(category.rows.size()) + 1, 3, page);
    // table() builds the same name from kind, so the two must change together; chartView() depends
    // on the chart's name below in the same way.
    table->setObjectName(QStringLiteral("StatisticsTable%1").arg(kind + 1));
    table->setAccessibleName(category.tabName);
    table->setHorizontalHeaderLabels({category.title, QStringLiteral("Liczba"), QStringLiteral("Udział %")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    int r = 0;
    for (const session::CountRow& row : category.rows) {
        table->setItem(r, 0, cell(row.label, false, false));
        table->setItem(r, 1, cell(QString::number(row.count), true, false));
        // The share is taken of all applications, not of the sum of this category's rows.
        table->setItem(r, 2, cell(session::shareText(row.count, m_statistics.total), true, false));
        ++r;
    }
    // After the loop r is the index of the extra last row; with no rows at all it is 0 and the
    // total stands alone.
    table->setItem(r, 0, cell(QStringLiteral("Razem"), false, true));
    table->setItem(r, 1, cell(QString::number(m_statistics.total), true, true));
    table->setItem(r, 2, cell(session::shareText(m_statistics.total, m_statistics.total), true, true));
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->resizeColumnToContents(1);
    table->resizeColumnToContents(2);
    // With the table's width fixed, the chart gets all the width that a larger window adds.
    table->setFixedWidth(340);

    // The view takes ownership of the chart, and the page owns the view.
    auto* chart = new QChartView(categoryChart(category, kind), page);
    chart->setObjectName(QStringLiteral("StatisticsChart%1").arg(kind + 1));
    chart->setRenderHint(QPainter::Antialiasing);
    // A picture of the table beside it, which the keyboard and a screen reader read instead.
    chart->setFocusPolicy(Qt::NoFocus);
    // The viewport is a separate widget with a focus policy of its own.
    chart->viewport()->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(table);
    layout->addWidget(chart, 1);
    return page;
}

// Searches the window's children at any depth; gives nullptr when none has the name.
QTableWidget* StatisticsWindow::table(session::ByCategory kind) const
{
    return findChild<QTableWidget*>(QStringLiteral("StatisticsTable%1").arg(kind + 1));
}

QChartView* StatisticsWindow::chartView(session::ByCategory kind) const
{
    return findChild<QChartView*>(QStringLiteral("StatisticsChart%1").arg(kind + 1));
}

// Draws the charts anew at a fixed 900 by 420 instead of grabbing those on screen, so the paper
// does not depend on the window's size or the open tab.
PrintDocument StatisticsWindow::document() const
{
    // Indexed by kind like categories, so another kind needs a longer array here too.
    std::array<QImage, 5> charts;
    for (int kind = session::ByMonth; kind <= session::ByStatus; ++kind)
        charts[static_cast<std::size_t>(kind)] = chartImage(m_statistics.categories[static_cast<std::size_t>(kind)],
                                                            static_cast<session::ByCategory>(kind), QSize(900, 420));
    return statisticsDocument(m_statistics, m_year, m_today, charts);
}

void StatisticsWindow::printClicked()
{
    previewDocument(this, document());
}

void StatisticsWindow::pdfClicked()
{
    // The whole document, charts included, is built before savePdf is entered.
    savePdf(this, m_dialogs, document(), QStringLiteral("statystyki-%1.pdf").arg(m_year));
}

void StatisticsWindow::csvClicked()
{
    // The text is handed over as a function, so it is made only when saveCsv calls it; it reads
    // this window's members, so the window must still exist then.
    saveCsv(this, m_dialogs, QStringLiteral("statystyki-%1.csv").arg(m_year),
            [this] { return session::statisticsCsv(m_statistics, m_year); });
}

} // namespace report
