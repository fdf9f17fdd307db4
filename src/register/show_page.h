// The show/change page: an application opened from the list, changed and written back.
#pragma once

#include <QDateTime>
#include <QWidget>

class TForm1;
class QGroupBox;

class ShowPage : public QWidget
{
    Q_OBJECT
public:
    explicit ShowPage(TForm1& form);
    void setReceivedDate(const QDateTime& now);

private:
    TForm1& m_form;
    QGroupBox* m_group;
};
