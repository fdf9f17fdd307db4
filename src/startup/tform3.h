// The login window: chooses a database, checks its password, and opens the register window with full rights
// or as a guest; also leads to the new-database window and can end the program.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

struct AppState;
class TForm1;
class TForm4;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ChoiceBox;
class Dialogs;
} // namespace platform

class TForm3 : public QDialog
{
    Q_OBJECT
public:
    TForm3(AppState& state, platform::Dialogs& dialogs, TForm1& form1);

    // The new-database window is created after this one.
    void setNewDatabaseWindow(TForm4& form4) { m_form4 = &form4; }

    // Decides every way out of the window: 1 allows closing, 2 logs in; true when the window may close.
    bool zamknij(int mode);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape is a close request like any other, so it is refused until a login succeeds.
    void reject() override;

private:
    void FormCreate();
    void FormShow();
    // The data folder the program works in, so that each PC's clerk sees which register it is.
    void showDataFolder();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    bool FormCloseQuery() const;
    void FormClose();
    void Label9Click();

    bool logIn();
    void logInAsGuest();
    // False when the list could not be read whole: the program ends.
    bool loadSchoolList();
    // The day's first login copies the data files aside; a failed copy warns and the work goes on.
    void backUpToday();

    AppState& m_state;
    platform::Dialogs& m_dialogs;
    TForm1& m_form1;
    TForm4* m_form4 = nullptr;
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
