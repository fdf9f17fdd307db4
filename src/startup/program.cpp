#include "startup/program.h"

#include "register/tform1.h"
#include "register/tform2.h"
#include "register/tform5.h"
#include "startup/tform3.h"
#include "startup/tform4.h"

Program::Program(AppState& state, platform::Dialogs& dialogs)
    : m_form1(std::make_unique<TForm1>(state, dialogs))
    , m_form2(std::make_unique<TForm2>(m_form1.get()))
    , m_form3(std::make_unique<TForm3>(state, dialogs, *m_form1))
    , m_form4(std::make_unique<TForm4>(state, dialogs, *m_form1, *m_form3))
    , m_form5(std::make_unique<TForm5>())
{
    m_form1->setAuxiliaryWindows(*m_form2, *m_form5);
    m_form3->setNewDatabaseWindow(*m_form4);
    // The login window comes last, so it is the active window and takes the keyboard.
    m_form1->show();
    m_form3->show();
    m_form3->raise();
    m_form3->activateWindow();
}

Program::~Program() = default;
