// The start-up sequence: the five windows, created in their fixed order, with the login window on top.
#pragma once

#include <memory>

struct AppState;
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;

namespace platform {
class Dialogs;
}

class Program
{
public:
    // Creates the windows and shows the register window, disabled, beneath the login window. state must hold
    // the executable's path; state and dialogs must outlive the program.
    Program(AppState& state, platform::Dialogs& dialogs);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The main window: closing it ends the program.
    TForm1& form1() { return *m_form1; }
    TForm2& form2() { return *m_form2; }
    TForm3& form3() { return *m_form3; }
    TForm4& form4() { return *m_form4; }
    TForm5& form5() { return *m_form5; }

private:
    // Declared in the order of creation, so they are destroyed in reverse, the register window last.
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
    std::unique_ptr<TForm4> m_form4;
    std::unique_ptr<TForm5> m_form5;
};
