#pragma once

#include <QTabWidget>

namespace platform {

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
