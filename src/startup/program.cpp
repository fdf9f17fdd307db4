/*
 * Creates the five windows, links those that need each other and puts the login window on top.
 * Each constructor may use only windows declared earlier in the class.
 */
#include "startup/program.h"

#include "register/register_window.h"
#include "register/form_error_window.h"
#include "register/busy_window.h"
#include "session/storage_texts.h"
#include "startup/login_window.h"
#include "startup/new_database_window.h"

Program::Program(AppState& state, platform::Dialogs& dialogs)
    : m_registerWindow(std::make_unique<RegisterWindow>(state, dialogs))
    , m_formErrors(std::make_unique<FormErrorWindow>(m_registerWindow.get()))
    , m_loginWindow(std::make_unique<LoginWindow>(state, dialogs, *m_registerWindow))
    , m_newDatabaseWindow(std::make_unique<NewDatabaseWindow>(state, dialogs, *m_registerWindow, *m_loginWindow))
    , m_busyWindow(std::make_unique<BusyWindow>())
{
    storage_texts::installExceptionWording();
    // These links wait until both sides exist: the login window is built before the new-database
    // window, which takes it by reference.
    m_registerWindow->setAuxiliaryWindows(*m_formErrors, *m_busyWindow);
    m_loginWindow->setNewDatabaseWindow(*m_newDatabaseWindow);
    // The login window comes last, so it is the active window and takes the keyboard.
    m_registerWindow->show();
    m_loginWindow->show();
    m_loginWindow->raise();
    m_loginWindow->activateWindow();
}

// Defined here because unique_ptr needs the complete window types to delete them.
Program::~Program() = default;
