// The add page: a new application typed in and stored.
#pragma once

#include <QDateTime>
#include <QWidget>

class TForm1;
class QGroupBox;
class QLabel;

class AddPage : public QWidget
{
    Q_OBJECT
public:
    explicit AddPage(TForm1& form);
    void setReceivedDate(const QDateTime& now);

private:
    TForm1& m_form;
    QGroupBox* m_group;
    QLabel* m_lastNumber;
};
