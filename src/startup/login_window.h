// The login window: chooses a database, checks its password, and opens the register window with full rights
// or as a guest; also leads to the new-database window and can end the program.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

struct AppState;
class RegisterWindow;
class NewDatabaseWindow;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ChoiceBox;
class Dialogs;
} // namespace platform

class LoginWindow : public QDialog
{
    Q_OBJECT
public:
    LoginWindow(AppState& state, platform::Dialogs& dialogs, RegisterWindow& registerWindow);

    // The new-database window is created after this one.
    void setNewDatabaseWindow(NewDatabaseWindow& newDatabaseWindow) { m_newDatabaseWindow = &newDatabaseWindow; }

    // Decides every way out of the window: 1 allows closing, 2 logs in; true when the window may close.
    bool decideClose(int mode);
    bool mayClose() const;
    // The window may not be closed again until a login (the new-database window leads back to it).
    void stayUntilLogin() { m_mayClose = false; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape is a close request like any other, so it is refused until a login succeeds.
    void reject() override;

private:
    void holdRegisterWindow();
    void listDatabasesOfFolder();
    // The data folder the program works in, so that each PC's clerk sees which register it is.
    void showDataFolder();
    void logInClicked();
    void newDatabaseClicked();
    void closeClicked();
    void releaseRegisterWindow();
    void contactClicked();

    bool logIn();

    AppState& m_state;
    platform::Dialogs& m_dialogs;
    RegisterWindow& m_registerWindow;
    // Closing the window is allowed (after a login, or to end the program or make a new database).
    bool m_mayClose = false;
    NewDatabaseWindow* m_newDatabaseWindow = nullptr;
    // The names as the folder holds them; the list shows them converted for display.
    std::vector<std::string> m_databaseNames;

    platform::ChoiceBox* m_databases;
    QLineEdit* m_password;
    QPushButton* m_login;
    QPushButton* m_close;
    QPushButton* m_newDatabase;
    QLabel* m_dataFolder;
    QLabel* m_missingFolder;
};
