// The window "Statystyki": each count of the statistics as a table and as a bar chart, printable and exportable.
#pragma once

#include <QDate>
#include <QDialog>
#include <string>

#include "report/statistics.h"

class QChartView;
class QTabWidget;
class QTableWidget;

namespace platform {
class Dialogs;
}

namespace report {

class StatisticsWindow : public QDialog
{
    Q_OBJECT
public:
    StatisticsWindow(Statistics statistics, const std::string& databaseFileName, const QDate& today,
                     platform::Dialogs& dialogs, QWidget* parent);

    const Statistics& statistics() const { return m_statistics; }
    QTableWidget* table(ByCategory kind) const;
    QChartView* chartView(ByCategory kind) const;

private:
    QWidget* categoryPage(ByCategory kind);
    void printClicked();
    void pdfClicked();
    void csvClicked();
    PrintDocument document() const;

    Statistics m_statistics;
    QString m_year;
    QDate m_today;
    platform::Dialogs& m_dialogs;
    QTabWidget* m_tabs;
};

} // namespace report
