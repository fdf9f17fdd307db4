/*
 * Qt signals the new page from inside setCurrentIndex, so a flag raised for that one call
 * separates setActivePage's switches from those passed on as userChanged.
 */
#include "platform/page_control.h"

#include <QScopedValueRollback>

namespace platform {

PageControl::PageControl(const QString& name, QWidget* parent)
    : QTabWidget(parent)
{
    setObjectName(name);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_programmatic)
            emit userChanged(index);
    });
}

void PageControl::setActivePage(int index)
{
    const QScopedValueRollback programmatic(m_programmatic, true);
    setCurrentIndex(index);
}

} // namespace platform
