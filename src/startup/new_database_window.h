// The new-database window: creates the database file of the current year, protected by a password typed twice.
#pragma once

#include <QDialog>

struct AppState;
class RegisterWindow;
class LoginWindow;
class QLineEdit;
class QPushButton;

namespace platform {
class Dialogs;
}

class NewDatabaseWindow : public QDialog
{
    Q_OBJECT
public:
    NewDatabaseWindow(AppState& state, platform::Dialogs& dialogs, RegisterWindow& registerWindow, LoginWindow& login);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the window the same way as its close button, back to the login window.
    void reject() override;

private:
    void prepareForm();
    void backToLogin();
    void create();
    void createDatabase();

    AppState& m_state;
    platform::Dialogs& m_dialogs;
    RegisterWindow& m_registerWindow;
    LoginWindow& m_login;

    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_repeat;
    QPushButton* m_create;
};
