// The window "Statystyki": each count of the statistics as a table and as a bar chart, printable and exportable.
#pragma once

#include <QDate>
#include <QDialog>
#include <string>

#include "report/print_document.h"
#include "session/statistics.h"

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
    StatisticsWindow(session::Statistics statistics, const std::string& databaseFileName, const QDate& today,
                     platform::Dialogs& dialogs, QWidget* parent);

    const session::Statistics& statistics() const { return m_statistics; }
    QTableWidget* table(session::ByCategory kind) const;
    QChartView* chartView(session::ByCategory kind) const;

private:
    QWidget* categoryPage(session::ByCategory kind);
    void printClicked();
    void pdfClicked();
    void csvClicked();
    PrintDocument document() const;

    session::Statistics m_statistics;
    QString m_year;
    QDate m_today;
    platform::Dialogs& m_dialogs;
    QTabWidget* m_tabs;
};

} // namespace report
