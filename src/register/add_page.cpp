#include "register/add_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "register/tform1.h"

AddPage::AddPage(TForm1& form)
    : m_form(form)
{
    setObjectName(QStringLiteral("TabSheet1"));
    m_group = new QGroupBox(QStringLiteral("Dodaj wniosek"), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_lastNumber = new QLabel(QStringLiteral("xxx"), m_group);
    m_lastNumber->setObjectName(QStringLiteral("xxx"));
    m_lastNumber->setStyleSheet(QStringLiteral("color: red;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
}

void AddPage::setReceivedDate(const QDateTime&)
{
}
