#include "register/show_page.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "register/tform1.h"

ShowPage::ShowPage(TForm1& form)
    : m_form(form)
{
    setObjectName(QStringLiteral("TabSheet5"));
    m_group = new QGroupBox(QStringLiteral("Pokaż/ZmienWniosek"), this);
    m_group->setObjectName(QStringLiteral("GroupBox5"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
}

void ShowPage::setReceivedDate(const QDateTime&)
{
}
