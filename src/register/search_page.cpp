#include "register/search_page.h"

#include "register/tform1.h"

SearchPage::SearchPage(TForm1& form)
    : m_form(form)
{
    setObjectName(QStringLiteral("TabSheet4"));
}
