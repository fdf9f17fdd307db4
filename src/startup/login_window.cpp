/*
 * Shows the welcome window, in which a database is picked and its password given, and keeps the
 * register window disabled until this one closes. Each showing lists the data folder's databases
 * anew. The buttons go through decideClose, which clears m_mayClose and sets it again only when
 * leaving is allowed; closeEvent refuses to close without it. A login opens the session through
 * RegisterSession::logIn, acts on the outcome and hands the session to the register window.
 * Failures that carry an exception are rethrown and reported by logInClicked.
 */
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

#include "platform/access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "platform/text_codec.h"
#include "register/add_page.h"
#include "register/busy_guard.h"
#include "register/filter_hint.h"
#include "register/register_window.h"
#include "session/daily_copy.h"
#include "session/register_session.h"
#include "session/app_state.h"
#include "session/school_names.h"
#include "startup/banner.h"
#include "startup/link_label.h"
#include "startup/new_database_window.h"
#include "storage/database_file.h"
#include "storage/record_store.h"
#include "storage/school_list.h"
#include "session/program_texts.h"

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

// Builds the white upper part: the banner, the version line and the contact link. The parent owns
// the widgets, so nothing here is deleted by hand.
QWidget* upperArea(QWidget* parent)
{
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("Panel1"));
    // A plain child widget does not paint its own background; without this the white set in the
    // palette would not show.
    area->setAutoFillBackground(true);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    area->setPalette(palette);

    // The release date is a build setting in ISO form and is shown day first: 2024-03-01 becomes
    // 01.03.2024.
    const QString released =
        QDate::fromString(QStringLiteral(KORVEL_RELEASE_DATE), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
    auto* version =
        new QLabel(program_texts::versionLine.toString().arg(QStringLiteral(KORVEL_VERSION), released), area);
    version->setObjectName(QStringLiteral("versionLabel"));
    auto* contact = new QLabel(QStringLiteral("Kontakt : "), area);
    contact->setObjectName(QStringLiteral("contactCaption"));
    auto* contactRow = new QHBoxLayout;
    contactRow->setSpacing(0);
    contactRow->addWidget(contact);
    // The constructor finds this label again by its object name to connect it and place it in the
    // tab order, so the name must be the same there.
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
    // Equal stretches on both sides keep the column centred when the row below makes the window
    // wider than the banner.
    layout->addStretch(1);
    layout->addLayout(column);
    layout->addStretch(1);
    return area;
}

} // namespace

// The window has a title but no close button of its own, and it stays above the register window,
// which it leaves disabled from here on.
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
    auto* password = new platform::EditBox(QStringLiteral("Edit1"), 10, false, this);
    password->setEchoMode(QLineEdit::Password);
    // Character 42 is the asterisk, shown in place of the style's own password dot.
    password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    password->setFixedWidth(90);
    // A password is never cut without a word: a key that does not fit shows the limit under the box.
    bindLimitHint(password);
    m_password = password;
    m_login = button(QStringLiteral("Button1"), QStringLiteral("&Zaloguj"), this);
    // Enter in the password box presses this button.
    m_login->setDefault(true);
    m_close = button(QStringLiteral("Button3"), QStringLiteral("Za&mknij"), this);
    m_newDatabase = button(QStringLiteral("Button2"), QStringLiteral(">"), this);
    m_newDatabase->setFixedWidth(24);
    // Its caption has no letter to mark.
    const QKeySequence newDatabaseKey(QKeyCombination(Qt::AltModifier, Qt::Key_N));
    m_newDatabase->setShortcut(newDatabaseKey);
    m_newDatabase->setToolTip(platform::withKey(QStringLiteral("Nowa baza"), newDatabaseKey));
    m_newDatabase->setAccessibleName(QStringLiteral("Nowa baza"));

    auto* row = new QHBoxLayout;
    auto* databaseCaption = new QLabel(QStringLiteral("Baza : "), this);
    databaseCaption->setBuddy(m_databases);
    auto* passwordCaption = new QLabel(program_texts::passwordCaption.toString(), this);
    passwordCaption->setBuddy(m_password);
    row->addWidget(databaseCaption);
    row->addWidget(m_databases, 1);
    row->addSpacing(6);
    row->addWidget(passwordCaption);
    row->addWidget(m_password);
    row->addSpacing(6);
    row->addWidget(m_login);
    row->addWidget(m_close);
    row->addWidget(m_newDatabase);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window follows its contents, so it grows when the missing folder line appears and
    // shrinks when that is hidden.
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
    // Hidden until showDataFolder has looked at the folder.
    m_missingFolder->hide();
    auto* rowArea = new QVBoxLayout;
    rowArea->setContentsMargins(8, 8, 8, 8);
    rowArea->addLayout(row);
    rowArea->addSpacing(4);
    rowArea->addWidget(m_dataFolder);
    rowArea->addWidget(m_missingFolder);
    layout->addLayout(rowArea);

    // The order is chained by hand because the link is created after the controls but stands above
    // them; it comes last, so Tab goes through the login first.
    setTabOrder(m_databases, m_password);
    setTabOrder(m_password, m_login);
    setTabOrder(m_login, m_close);
    setTabOrder(m_close, m_newDatabase);
    // The link exists only once upperArea has run, so this and the connection below must stay
    // after the layout is built.
    setTabOrder(m_newDatabase, findChild<LinkLabel*>(QStringLiteral("Label9")));

    connect(m_login, &QPushButton::clicked, this, &LoginWindow::logInClicked);
    connect(m_newDatabase, &QPushButton::clicked, this, &LoginWindow::newDatabaseClicked);
    connect(m_close, &QPushButton::clicked, this, &LoginWindow::closeClicked);
    connect(findChild<LinkLabel*>(QStringLiteral("Label9")), &LinkLabel::clicked, this, &LoginWindow::contactClicked);

    platform::nameAfterLabels(this);
    holdRegisterWindow();
}

// While disabled, the register window takes no mouse or keyboard input, although this dialog is
// not modal. releaseRegisterWindow is the counterpart.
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

// Fills the box from the folder as it is now, so a database made since the last showing appears.
void LoginWindow::listDatabasesOfFolder()
{
    showDataFolder();
    // The box shows converted texts, while this vector keeps the file names as bytes. Both have
    // the same order, and logIn uses the box's index to pick from the vector, so they must be
    // replaced together.
    m_databaseNames = listDatabases(m_state.dataDir());
    QStringList shown;
    for (const std::string& name : m_databaseNames)
        shown.append(fileSystemText(name));
    m_databases->replaceItems(shown);
    // Set after the items are replaced, as the index refers to the new list.
    m_databases->setCurrentIndex(defaultDatabase(m_databaseNames));
    m_password->setFocus();
}

void LoginWindow::showDataFolder()
{
    const QString text = QStringLiteral("Folder danych : ") + fileSystemText(m_state.dataDir());
    m_dataFolder->setText(m_dataFolder->fontMetrics().elidedText(text, Qt::ElideMiddle, folderLineWidth));
    // The tool tip carries the whole path, which the label may show shortened.
    m_dataFolder->setToolTip(text);
    // A shared drive that is not connected lists no database; the line says why before anyone makes a new one.
    std::error_code error;
    // The overload with an error code does not throw: a folder that cannot be examined, such as
    // one on a lost drive, simply counts as missing.
    m_missingFolder->setVisible(!std::filesystem::is_directory(m_state.dataDir(), error));
}

// The one place where closing is decided, whether it was asked for by a button, by Escape or by
// the window system. The register window is released only when the close is accepted.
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

// QDialog calls this for Escape. Going through close() sends it to closeEvent, so Escape cannot
// get round the check.
void LoginWindow::reject()
{
    close();
}

bool LoginWindow::mayClose() const
{
    return m_mayClose;
}

void LoginWindow::releaseRegisterWindow()
{
    // Enabled before it is activated, since a disabled window could not take the keyboard.
    m_registerWindow.setEnabled(true);
    // The keyboard goes on in the register window, not nowhere.
    if (m_registerWindow.isVisible())
        m_registerWindow.activateWindow();
}

// Mode 1 leaves without a login, mode 2 leaves only if the login allows it, and any other mode
// stays. The result tells the caller whether to go on with closing.
bool LoginWindow::decideClose(int mode)
{
    // Cleared first, so that a permission from an earlier attempt does not outlast a login that
    // now fails or throws.
    m_mayClose = false;
    switch (mode) {
    case 1:
        m_mayClose = true;
        return true;
    case 2:
        return logIn();
    default:
        return false;
    }
}

// Returns true when the window may close, and sets m_mayClose on those same paths. The returns of
// false leave the window open for another try.
bool LoginWindow::logIn()
{
    const int chosen = m_databases->currentIndex();
    // With nothing chosen the index is -1. The file name then stays empty and the login is still
    // called, so that the outcome decides what the user is told.
    const bool listed = chosen >= 0 && static_cast<std::size_t>(chosen) < m_databaseNames.size();
    session::Place place;
    place.dataDir = m_state.dataDir();
    // The limit counts bytes, not letters, since the name is in the file system's bytes.
    place.databaseFileName = listed ? m_databaseNames[static_cast<std::size_t>(chosen)].substr(0, maxPathText) : "";
    place.faults = m_registerWindow.faultPlan();
    session::Login login = session::RegisterSession::logIn(place, platform::toStored(m_password->text()));
    // Shown before the outcome is looked at, so the notes appear for failed logins too.
    m_registerWindow.context().showNotes(login.notes);
    // Only a session that exists and is not a guest's passes its last number to the add page.
    if (login.session && !login.session->isGuest())
        m_registerWindow.addPage().setLastNumber(login.session->lastNumber());
    switch (login.outcome) {
    case session::LoginOutcome::NoDatabase:
        m_dialogs.information(program_texts::noDatabase.toString());
        return false;
    case session::LoginOutcome::Unreadable:
        // Thrown on to logInClicked, where reportErrors deals with it. m_mayClose is still false,
        // so the window stays.
        std::rethrow_exception(login.failure);
    case session::LoginOutcome::Damaged:
        m_registerWindow.showFileState(login.readOnly, login.folderReadOnly);
        m_dialogs.error(program_texts::damagedDatabase.toString());
        return false;
    case session::LoginOutcome::WrongPassword:
        m_registerWindow.showFileState(login.readOnly, login.folderReadOnly);
        // Answering no returns to the password box. Answering yes goes on with the session that
        // the login returned despite the wrong password.
        if (!m_dialogs.question(program_texts::wrongPassword.toString())) {
            // Ready to be typed again.
            m_password->setFocus(Qt::OtherFocusReason);
            m_password->selectAll();
            return false;
        }
        m_mayClose = true;
        m_registerWindow.startSession(std::move(login.session));
        return true;
    case session::LoginOutcome::SchoolListFailed:
        std::rethrow_exception(login.failure);
    case session::LoginOutcome::SchoolListUnreadable: {
        // A partly read list must never be saved back over the file, so the program ends here; what the login
        // shows is still set up before the end.
        m_dialogs.information(program_texts::schoolListNotOpened.toString());
        m_mayClose = true;
        m_registerWindow.close();
        m_registerWindow.startSession(std::move(login.session));
        return true;
    }
    case session::LoginOutcome::LoggedIn:
        break;
    }
    m_mayClose = true;
    // The reference is taken before the move, because login.session must not be used after it. The
    // copy starts only once the register window has the session.
    session::RegisterSession& opened = *login.session;
    m_registerWindow.startSession(std::move(login.session));
    // The day's first login copies the data files aside while the list shows; a failed copy warns (the register
    // window says it) and the work goes on.
    opened.startDayCopy(m_state.now().date());
    return true;
}

// Runs the login under the busy guard and with errors reported. If it throws, the local mayClose
// keeps its false and the window stays open.
void LoginWindow::logInClicked()
{
    bool mayClose = false;
    platform::reportErrors(m_dialogs, [this, &mayClose] {
        // Hidden before the error report, so a failed login never leaves the busy window up.
        BusyGuard busy(m_registerWindow.context());
        mayClose = decideClose(2);
    });
    if (mayClose) {
        // Outside the guarded block, so the busy guard is gone by the time closeEvent releases the
        // register window.
        close();
        // Still being visible would mean that the close was refused; the focus moves only when
        // this window has really gone.
        if (!isVisible())
            m_registerWindow.focusFirstBox();
    }
}

// Leaves without a login and brings up the window for a new database, if one has been set. This
// window closes first, as it would otherwise stay on top of the other.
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

// Permits the closing of this window, then closes the register window rather than this one.
void LoginWindow::closeClicked()
{
    if (decideClose(1))
        m_registerWindow.close();
}

// Opens the user's mail program with the address and the subject already filled in; nothing is
// sent from here.
void LoginWindow::contactClicked()
{
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("mailto:") + contactAddress() + QStringLiteral("?subject=Korvel - pytanie.")));
}
