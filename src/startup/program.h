// The start-up sequence: the five windows, created in their fixed order, with the login window on top.
#pragma once

#include <memory>

struct AppState;
class RegisterWindow;
class FormErrorWindow;
class LoginWindow;
class NewDatabaseWindow;
class BusyWindow;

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
    RegisterWindow& registerWindow() { return *m_registerWindow; }
    FormErrorWindow& formErrors() { return *m_formErrors; }
    LoginWindow& loginWindow() { return *m_loginWindow; }
    NewDatabaseWindow& newDatabaseWindow() { return *m_newDatabaseWindow; }
    BusyWindow& busyWindow() { return *m_busyWindow; }

private:
    // Declared in the order of creation, so they are destroyed in reverse, the register window last.
    std::unique_ptr<RegisterWindow> m_registerWindow;
    std::unique_ptr<FormErrorWindow> m_formErrors;
    std::unique_ptr<LoginWindow> m_loginWindow;
    std::unique_ptr<NewDatabaseWindow> m_newDatabaseWindow;
    std::unique_ptr<BusyWindow> m_busyWindow;
};
