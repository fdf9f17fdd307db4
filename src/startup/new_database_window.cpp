/*
 * Builds the form that creates the current year's database and gives control back to the login
 * window. Each time the program shows the form, prepareForm closes the login window, disables the
 * register window and fills in the year. The button leads through create to createDatabase. The
 * close button, Escape and a finished creation all arrive at closeEvent, which brings the login
 * window back.
 */
#include "startup/new_database_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "platform/access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "platform/text_codec.h"
#include "register/filter_hint.h"
#include "register/register_window.h"
#include "session/app_state.h"
#include "startup/login_window.h"
#include "storage/database_file.h"
#include "session/program_texts.h"

namespace {

// Character 42 is the asterisk, which replaces the style's own password mark.
platform::EditBox* passwordBox(const QString& name, QWidget* parent)
{
    auto* box = new platform::EditBox(name, 10, false, parent);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // A password is never cut without a word: a key that does not fit shows the limit under the box.
    bindLimitHint(box);
    return box;
}

} // namespace

// The window has no parent, so its owner must delete it; the widgets made here belong to it
// through their Qt parents. CustomizeWindowHint drops the default decorations, leaving just the
// title and close button named beside it.
NewDatabaseWindow::NewDatabaseWindow(AppState& state, platform::Dialogs& dialogs, RegisterWindow& registerWindow,
                                     LoginWindow& login)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint)
    , m_state(state)
    , m_dialogs(dialogs)
    , m_registerWindow(registerWindow)
    , m_login(login)
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Nowa baza"));
    setModal(false);

    auto* group = new QGroupBox(QStringLiteral("Tworzenie nowej bazy"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_name = new QLineEdit(group);
    m_name->setObjectName(QStringLiteral("Edit1"));
    m_name->setReadOnly(true);
    m_name->setFocusPolicy(Qt::NoFocus);
    m_password = passwordBox(QStringLiteral("Edit2"), group);
    m_repeat = passwordBox(QStringLiteral("Edit3"), group);
    m_create = new QPushButton(QStringLiteral("&Utwórz"), group);
    m_create->setObjectName(QStringLiteral("Button1"));
    m_create->setDefault(true);

    auto* grid = new QGridLayout(group);
    const std::pair<const char16_t*, QWidget*> rows[] = {
        {u"Nazwa :", m_name}, {u"Hasło :", m_password}, {u"Hasło re :", m_repeat}};
    int row = 0;
    for (const auto& [caption, box] : rows) {
        auto* label = new QLabel(QString::fromUtf16(caption), group);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    // Row 3 is the first one below the three rows filled by the loop; another entry in rows needs
    // this number raised.
    grid->addWidget(m_create, 3, 1, Qt::AlignRight);
    grid->setColumnMinimumWidth(1, 130);

    auto* layout = new QVBoxLayout(this);
    // Keeps the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(group);

    connect(m_create, &QPushButton::clicked, this, &NewDatabaseWindow::create);
    platform::nameAfterLabels(this);
}

void NewDatabaseWindow::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; they must not prepare the form again.
    QDialog::showEvent(event);
    if (!event->spontaneous())
        prepareForm();
}

void NewDatabaseWindow::prepareForm()
{
    // The order matters: the login window has to close while it still has leave to do so, and
    // stayUntilLogin below withdraws that leave for its next appearance.
    if (m_login.isVisible())
        m_login.close();
    m_registerWindow.setEnabled(false);
    m_login.stayUntilLogin();
    m_name->setText(QString::fromStdString(currentYearText(m_state)));
    m_password->setFocus();
}

void NewDatabaseWindow::closeEvent(QCloseEvent* event)
{
    // QDialog's own handling would hide the window through reject() and skip backToLogin.
    event->accept();
    backToLogin();
}

// QDialog calls this on Escape. Its own version would hide the window without a close event, so
// the login window would not return.
void NewDatabaseWindow::reject()
{
    close();
}

void NewDatabaseWindow::backToLogin()
{
    m_login.show();
    m_login.raise();
    m_login.activateWindow();
}

void NewDatabaseWindow::create()
{
    platform::reportErrors(m_dialogs, [this] { createDatabase(); });
}

void NewDatabaseWindow::createDatabase()
{
    const std::string year = currentYearText(m_state);
    // The path comes from the year, not from the name box, which only displays it. No separator is
    // added, so dataDir() must end with one; the year 2025 gives the file name 2025.dbx.
    const std::string path = m_state.dataDir() + year + ".dbx";
    std::error_code error;
    // Any entry of that name counts, a broken link included.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        m_dialogs.information(program_texts::databaseExists.toString().arg(QString::fromStdString(year)));
        close();
        return;
    }
    // The existence check comes first, so differing passwords matter only when there is a file to
    // create. The window stays open for retyping.
    if (m_password->text() != m_repeat->text()) {
        m_dialogs.information(program_texts::passwordsDiffer.toString());
        return;
    }
    baza::DatabaseHeader header;
    if (!baza::createDatabaseFile(path, platform::toStored(m_password->text()), header, m_registerWindow.faultPlan())) {
        m_dialogs.error(program_texts::databaseNotCreated.toString());
        return;
    }
    m_dialogs.information(program_texts::databaseCreated.toString());
    close();
}
