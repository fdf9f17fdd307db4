// The search page: applications found by six criteria and shown in the list.
#pragma once

#include <QWidget>

class TForm1;

class SearchPage : public QWidget
{
    Q_OBJECT
public:
    explicit SearchPage(TForm1& form);

private:
    TForm1& m_form;
};
