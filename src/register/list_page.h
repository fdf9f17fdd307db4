// The list page: applications as rows of five texts, ordered by first name.
#pragma once

#include <QWidget>
#include <vector>

#include "storage/records.h"

class TForm1;
class QLabel;

namespace platform {
class ReportModel;
class ReportView;
} // namespace platform

class ListPage : public QWidget
{
    Q_OBJECT
public:
    explicit ListPage(TForm1& form);

    // Empties the list and fills it from every record of the database; sets the count when the read went well.
    void refillList();
    // Adds one row in its sorted place; the count label is the caller's.
    void addListRow(const baza::RequestRecord& record);
    // The same as addListRow for each record in turn, with one sort for all of them.
    void addListRows(const std::vector<baza::RequestRecord>& records);
    void clearRows();
    void setCount(int rows);
    int rowCount() const;

    platform::ReportView* view() const { return m_view; }
    platform::ReportModel* model() const { return m_model; }
    QLabel* baseLabel() const { return m_base; }
    QLabel* countLabel() const { return m_count; }

signals:
    void ListView1Click();
    void ListView1KeyPress(const QString& text);
    void ListView1DblClick();

private:
    TForm1& m_form;
    QLabel* m_base;
    platform::ReportModel* m_model;
    platform::ReportView* m_view;
    QLabel* m_count;
};
