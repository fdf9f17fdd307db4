#include "startup/login_window.h"

#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "platform/text_codec.h"
#include "register/busy_guard.h"
#include "register/register_window.h"
#include "report/backup.h"
#include "session/app_state.h"
#include "session/school_names.h"
#include "startup/banner.h"
#include "startup/link_label.h"
#include "startup/new_database_window.h"
#include "storage/database_file.h"
#include "storage/record_store.h"
#include "storage/school_list.h"

namespace {

constexpr std::size_t maxPathText = 255;
// As wide as the banner: a long folder is shortened in its middle, where its least telling part is.
constexpr int folderLineWidth = 444;

QString contactAddress()
{
    return QString::fromUtf8(KORVEL_CONTACT_ADDRESS);
}

// File names and folders are the file system's bytes, not stored texts.
QString fileSystemText(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* result = new QPushButton(text, parent);
    result->setObjectName(name);
    return result;
}

QWidget* upperArea(QWidget* parent)
{
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("Panel1"));
    area->setAutoFillBackground(true);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    area->setPalette(palette);

    const QString released =
        QDate::fromString(QStringLiteral(KORVEL_RELEASE_DATE), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
    auto* version =
        new QLabel(QStringLiteral("Wersja : %1 z %2r.").arg(QStringLiteral(KORVEL_VERSION), released), area);
    version->setObjectName(QStringLiteral("versionLabel"));
    auto* contact = new QLabel(QStringLiteral("Kontakt : "), area);
    contact->setObjectName(QStringLiteral("contactCaption"));
    auto* contactRow = new QHBoxLayout;
    contactRow->setSpacing(0);
    contactRow->addWidget(contact);
    contactRow->addWidget(new LinkLabel(QStringLiteral("Label9"), contactAddress(), area));
    contactRow->addStretch(1);

    // The lines start where the banner starts, whatever the width of the row of controls below.
    auto* column = new QVBoxLayout;
    column->addWidget(new Banner(area));
    column->addSpacing(4);
    column->addWidget(version);
    column->addLayout(contactRow);
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addStretch(1);
    layout->addLayout(column);
    layout->addStretch(1);
    return area;
}

} // namespace

LoginWindow::LoginWindow(AppState& state, platform::Dialogs& dialogs, RegisterWindow& registerWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_state(state)
    , m_dialogs(dialogs)
    , m_registerWindow(registerWindow)
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Okno powitalne"));
    setModal(false);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Bevel1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    m_databases = new platform::ChoiceBox(QStringLiteral("ComboBox1"), this);
    m_databases->setMinimumWidth(90);
    m_password = new platform::EditBox(QStringLiteral("Edit1"), 10, false, this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    m_password->setFixedWidth(90);
    m_login = button(QStringLiteral("Button1"), QStringLiteral("Zaloguj"), this);
    m_login->setDefault(true);
    m_close = button(QStringLiteral("Button3"), QStringLiteral("Zamknij"), this);
    m_newDatabase = button(QStringLiteral("Button2"), QStringLiteral(">"), this);
    m_newDatabase->setFixedWidth(24);
    m_newDatabase->setToolTip(QStringLiteral("Nowa baza"));

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Baza : "), this));
    row->addWidget(m_databases, 1);
    row->addSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("Haslo : "), this));
    row->addWidget(m_password);
    row->addSpacing(6);
    row->addWidget(m_login);
    row->addWidget(m_close);
    row->addWidget(m_newDatabase);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(upperArea(this));
    layout->addWidget(line);
    m_dataFolder = new QLabel(this);
    m_dataFolder->setObjectName(QStringLiteral("dataFolderLabel"));
    m_missingFolder = new QLabel(QStringLiteral("Nie ma takiego folderu: czy dysk jest podłączony?"), this);
    m_missingFolder->setObjectName(QStringLiteral("missingFolderLabel"));
    QPalette warning = m_missingFolder->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    m_missingFolder->setPalette(warning);
    m_missingFolder->hide();
    auto* rowArea = new QVBoxLayout;
    rowArea->setContentsMargins(8, 8, 8, 8);
    rowArea->addLayout(row);
    rowArea->addSpacing(4);
    rowArea->addWidget(m_dataFolder);
    rowArea->addWidget(m_missingFolder);
    layout->addLayout(rowArea);

    setTabOrder(m_databases, m_password);
    setTabOrder(m_password, m_login);
    setTabOrder(m_login, m_close);
    setTabOrder(m_close, m_newDatabase);

    connect(m_login, &QPushButton::clicked, this, &LoginWindow::logInClicked);
    connect(m_newDatabase, &QPushButton::clicked, this, &LoginWindow::newDatabaseClicked);
    connect(m_close, &QPushButton::clicked, this, &LoginWindow::closeClicked);
    connect(findChild<LinkLabel*>(QStringLiteral("Label9")), &LinkLabel::clicked, this, &LoginWindow::contactClicked);

    holdRegisterWindow();
}

void LoginWindow::holdRegisterWindow()
{
    m_registerWindow.setEnabled(false);
}

void LoginWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window brought back by the window system (after being minimised) is not a new showing.
    if (!event->spontaneous())
        listDatabasesOfFolder();
}

void LoginWindow::listDatabasesOfFolder()
{
    showDataFolder();
    m_databaseNames = listDatabases(m_state.dataDir());
    QStringList shown;
    for (const std::string& name : m_databaseNames)
        shown.append(fileSystemText(name));
    m_databases->replaceItems(shown);
    m_databases->setCurrentIndex(defaultDatabase(m_databaseNames));
    m_password->setFocus();
}

void LoginWindow::showDataFolder()
{
    const QString text = QStringLiteral("Folder danych : ") + fileSystemText(m_state.dataDir());
    m_dataFolder->setText(m_dataFolder->fontMetrics().elidedText(text, Qt::ElideMiddle, folderLineWidth));
    m_dataFolder->setToolTip(text);
    // A shared drive that is not connected lists no database; the line says why before anyone makes a new one.
    std::error_code error;
    m_missingFolder->setVisible(!std::filesystem::is_directory(m_state.dataDir(), error));
}

void LoginWindow::closeEvent(QCloseEvent* event)
{
    // QDialog's own handling would hide the window through reject() without asking.
    if (!mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
    releaseRegisterWindow();
}

void LoginWindow::reject()
{
    close();
}

bool LoginWindow::mayClose() const
{
    return m_state.mayCloseLogin;
}

void LoginWindow::releaseRegisterWindow()
{
    m_registerWindow.setEnabled(true);
    // The keyboard goes on in the register window, not nowhere.
    if (m_registerWindow.isVisible())
        m_registerWindow.activateWindow();
}

bool LoginWindow::decideClose(int mode)
{
    m_state.mayCloseLogin = false;
    switch (mode) {
    case 1:
        m_state.mayCloseLogin = true;
        return true;
    case 2:
        return logIn();
    default:
        return false;
    }
}

bool LoginWindow::logIn()
{
    const int chosen = m_databases->currentIndex();
    const bool listed = chosen >= 0 && static_cast<std::size_t>(chosen) < m_databaseNames.size();
    m_state.databaseFileName = listed ? m_databaseNames[static_cast<std::size_t>(chosen)].substr(0, maxPathText) : "";
    if (m_state.databaseFileName.empty()) {
        m_dialogs.information(QStringLiteral("Nie istnieje żaden plik bazy. Utwórz nową bazę !"));
        return false;
    }
    baza::readHeader(m_state.databasePath(), m_state.header, m_registerWindow.faultPlan());
    // A database that may only be read is still logged in to and searched; saves are refused at once.
    m_state.readOnly = !baza::isWritable(m_state.databasePath());
    m_state.folderReadOnly = !m_state.readOnly && !baza::canCreateBeside(m_state.databasePath());
    m_registerWindow.updateCaption();
    if (!baza::headerIsValid(m_state.header)) {
        m_dialogs.error(QStringLiteral("Plik bazy jest uszkodzony !"));
        return false;
    }
    if (!baza::passwordMatches(m_state.header, platform::toStored(m_password->text()))) {
        m_state.fullAccess = false;
        if (!m_dialogs.question(QStringLiteral("Podaleś złe hasło! Chcesz zacząć pracę jako GOŚĆ ?"))) {
            // Ready to be typed again.
            m_password->setFocus(Qt::OtherFocusReason);
            m_password->selectAll();
            return false;
        }
        logInAsGuest();
        return true;
    }
    m_registerWindow.setLastNumber(platform::fromStored(baza::plainText(m_state.header.lastNumber)));
    const bool schoolsLoaded = loadSchoolList();
    m_state.fullAccess = true;
    m_state.mayCloseLogin = true;
    m_registerWindow.refillList();
    m_registerWindow.setDatabaseCaption(QStringLiteral("Baza : ") + fileSystemText(m_state.databasePath()));
    if (schoolsLoaded)
        backUpToday();
    return true;
}

void LoginWindow::logInAsGuest()
{
    // The guest keeps the chosen database for searching, but gets no school list, list or labels.
    m_state.mayCloseLogin = true;
    m_registerWindow.enterGuestMode();
}

bool LoginWindow::loadSchoolList()
{
    const baza::SchoolLoad load = m_registerWindow.context().readSchoolList();
    // Another PC saving the list for longer than the wait: its warning has been shown, the list is read again when
    // it is next needed, and the login goes on.
    if (!load.ok && !load.busy) {
        // A partly read list must never be saved back over the file, so the program ends here.
        m_dialogs.information(QStringLiteral("Wystapił bład przy otwieraniu listy szkół!"));
        m_registerWindow.close();
        return false;
    }
    return true;
}

void LoginWindow::backUpToday()
{
    const QString warning = report::backUpToday(m_state.dataDir(), m_state.databaseFileName, m_state.now().date());
    if (warning.isEmpty())
        m_state.savedSinceDayCopy = false;
    else
        m_dialogs.warning(warning);
}

void LoginWindow::logInClicked()
{
    bool mayClose = false;
    platform::reportErrors(m_dialogs, [this, &mayClose] {
        // Hidden before the error report, so a failed login never leaves the busy window up.
        BusyGuard busy(m_registerWindow.context());
        mayClose = decideClose(2);
    });
    if (mayClose) {
        close();
        if (!isVisible())
            m_registerWindow.focusFirstBox();
    }
}

void LoginWindow::newDatabaseClicked()
{
    if (!decideClose(1))
        return;
    close();
    if (m_newDatabaseWindow) {
        m_newDatabaseWindow->show();
        m_newDatabaseWindow->raise();
        m_newDatabaseWindow->activateWindow();
    }
}

void LoginWindow::closeClicked()
{
    if (decideClose(1))
        m_registerWindow.close();
}

void LoginWindow::contactClicked()
{
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("mailto:") + contactAddress() + QStringLiteral("?subject=Korvel - pytanie.")));
}
