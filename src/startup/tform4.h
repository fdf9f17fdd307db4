// The new-database window: creates the database file of the current year, protected by a password typed twice.
#pragma once

#include <QDialog>

struct AppState;
class TForm1;
class TForm3;
class QLineEdit;
class QPushButton;

namespace platform {
class Dialogs;
}

class TForm4 : public QDialog
{
    Q_OBJECT
public:
    TForm4(AppState& state, platform::Dialogs& dialogs, TForm1& form1, TForm3& login);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the window the same way as its close button, back to the login window.
    void reject() override;

private:
    void FormShow();
    void FormClose();
    void Button1Click();
    void createDatabase();

    AppState& m_state;
    platform::Dialogs& m_dialogs;
    TForm1& m_form1;
    TForm3& m_login;

    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_repeat;
    QPushButton* m_create;
};
