/*
 * Builds the register's main window and passes what one page announces on to the others. The
 * constructor makes the side panel first, then the pages, then their connections and shortcuts,
 * since each step uses pointers set by the one before. startSession gives the opened session to
 * the shared context, connects its signals to the pages and brings them up to its present state;
 * until then session() is null and the window shows what it was told of the file. The active page
 * and the pressed side button are two separate states that the code here sets side by side.
 * Closing runs through closeEvent, which asks about unsaved values, takes the day's copy and only
 * then emits closed.
 */
#include "register/register_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "register/add_page.h"
#include "register/all_years_results.h"
#include "register/list_page.h"
#include "register/page_context.h"
#include "register/school_page.h"
#include "register/search_page.h"
#include "register/show_page.h"
#include "session/daily_copy.h"
#include "session/register_session.h"
#include "platform/progress_window.h"
#include "session/app_state.h"
#include "session/school_names.h"
#include "session/program_texts.h"

namespace {

// A lower bound, not a fixed size: expandedTo takes the larger value in each direction, so a
// minimum hint of 840 by 400 opens the window at 840 by 480.
const QSize openingSize(800, 480);
// How often the files are looked at while the clerk does not type, and how long after a key press that waits.
constexpr int followIntervalMs = 3000;
constexpr qint64 typingPauseMs = 2000;

} // namespace

// The context receives a reference to this window while the window is still being built. It is
// declared before the page and button pointers, so none of those is set yet when its constructor
// runs.
RegisterWindow::RegisterWindow(AppState& state, platform::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_state(state)
    , m_context(std::make_unique<PageContext>(state, dialogs, *this))
{
    setObjectName(QStringLiteral("TForm1"));
    updateCaption();

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedWidth(185);
    auto* panelLayout = new QVBoxLayout(panel);
    m_sideGroup = new QButtonGroup(this);
    m_sideGroup->setExclusive(true);
    // Each with an Alt letter that no page's button takes.
    const QString captions[] = {QStringLiteral("&Dodaj wniosek"), QStringLiteral("Dodaj/&usuń szkołę"),
                                QStringLiteral("Pokaż w&nioski"), QStringLiteral("&Szukanie wniosków"),
                                platform::withMnemonic(program_texts::showPageCaption.toString(), QLatin1Char('m'))};
    // The loop index is at once the page number, the button's id in the group and its place in
    // m_sideButtons, so the captions must stand in the order of RegisterTabs::Page. For i = 2 the
    // button is SpeedButton3 and leads to ListTab.
    for (int i = 0; i < 5; ++i) {
        auto* button = new QToolButton(panel);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        button->setText(captions[i]);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(36);
        m_sideGroup->addButton(button, i);
        m_sideButtons[static_cast<std::size_t>(i)] = button;
        panelLayout->addWidget(button);
        // Connected to clicked and not to toggled: setChecked in pressSideButton emits no clicked,
        // so pressing a button from code does not switch the page a second time.
        connect(button, &QToolButton::clicked, this, [this, i] { sideButtonClicked(static_cast<Page>(i)); });
    }
    panelLayout->addStretch(1);
    auto* keys = new QLabel(QStringLiteral("Ctrl+1…5: strony\nF5: odśwież"), panel);
    keys->setObjectName(QStringLiteral("KeysLine"));
    keys->setStyleSheet(QStringLiteral("color: #606060;"));
    panelLayout->addWidget(keys);
    m_finish = new QPushButton(QStringLiteral("Za&kończ"), panel);
    m_finish->setObjectName(QStringLiteral("Button3"));
    panelLayout->addWidget(m_finish);
    connect(m_finish, &QPushButton::clicked, this, &RegisterWindow::finishClicked);

    // The order counts: wirePages connects pages that createPages has made, and bindKeys reads the
    // texts of the side buttons and of the tabs for its tool tips.
    createPages();
    wirePages();
    bindKeys();
    // The names the pages see before a login.
    connect(&m_context->schools(), &SchoolNames::changed, m_schoolPage, &SchoolPage::showSchools);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(m_pages, 1);
    // Opens at least at its designed size, a little wider so that both columns of the record pages have room; the
    // pages, the list and the long boxes grow with the window.
    resize(openingSize.expandedTo(minimumSizeHint()));

    // Comes after resize, because rect() must already have the opening size for the window to be
    // centred. Without a screen the position is left to the window system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    startPages();

    // Started before the filter and the timer can use it, as the elapsed time of a QElapsedTimer
    // that was never started is undefined.
    m_sinceKey.start();
    qApp->installEventFilter(this);
    m_follow = new QTimer(this);
    m_follow->setInterval(followIntervalMs);
    connect(m_follow, &QTimer::timeout, this, &RegisterWindow::followWhenIdle);
    m_follow->start();
}

// The tabs are added in the order of RegisterTabs::Page, because a tab's index is cast to Page and
// also picks the side button. Inserting a page means changing the enum, the captions of the side
// buttons and the size of m_sideButtons together. The side buttons must exist already, since the
// first one is pressed here.
void RegisterWindow::createPages()
{
    m_pages = new platform::PageControl(QStringLiteral("PageControl1"), this);
    m_addPage = new AddPage(*m_context);
    m_schoolPage = new SchoolPage(*m_context);
    m_listPage = new ListPage(*m_context);
    m_searchPage = new SearchPage(*m_context);
    m_showPage = new ShowPage(*m_context);
    m_pages->addTab(m_addPage, QStringLiteral("Dodaj wniosek"));
    m_pages->addTab(m_schoolPage, QStringLiteral("Dodaj szkołę"));
    m_pages->addTab(m_listPage, QStringLiteral("Lista wniosków"));
    m_pages->addTab(m_searchPage, QStringLiteral("Szukanie wniosków"));
    m_pages->addTab(m_showPage, program_texts::showPageCaption.toString());
    // Five tabs share about 500 pixels: keep them narrow so none hides behind scroll arrows.
    m_pages->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 3px 2px; border: 1px solid #a0a0a0; border-bottom: none; background: #e4e4e4;"
        " margin-top: 2px; }"
        "QTabBar::tab:selected { background: #ffffff; margin-top: 0px; }"));
    m_pages->tabBar()->setExpanding(false);
    m_pages->setAccessibleName(QStringLiteral("Strony rejestru"));
    m_pages->setActivePage(AddTab);
    m_sideButtons[0]->setChecked(true);
    connect(m_pages, &platform::PageControl::userChanged, this, &RegisterWindow::tabChanged);
}

void RegisterWindow::bindKeys()
{
    for (int i = 0; i < 5; ++i) {
        // Qt numbers the digit keys in sequence, so i = 0 gives Ctrl+1 for AddTab and i = 4 gives
        // Ctrl+5 for ShowTab.
        const QKeySequence key(QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(Qt::Key_1 + i)));
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this, i] { goToPage(static_cast<Page>(i)); });
        QToolButton* side = m_sideButtons[static_cast<std::size_t>(i)];
        side->setToolTip(platform::withKey(platform::spokenCaption(side->text()), key));
        m_pages->setTabToolTip(i, platform::withKey(m_pages->tabText(i), key));
    }
    // The list page has its own F5, which fills the list again as well.
    for (QWidget* page : {static_cast<QWidget*>(m_addPage), static_cast<QWidget*>(m_schoolPage),
                          static_cast<QWidget*>(m_searchPage), static_cast<QWidget*>(m_showPage)}) {
        // The shortcut belongs to its page and not to the window. Qt lets a shortcut fire only
        // while its parent widget is visible, so these four do not compete for the same key.
        auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), page);
        connect(refresh, &QShortcut::activated, this, &RegisterWindow::followFiles);
    }
    // A screen reader names each box after its label, the list and the pages' own controls after what they show.
    platform::nameAfterLabels(this);
}

// Goes through the side button's click, so a key takes the same path as the mouse: the page is
// switched and the files are looked at. A disabled button, as in guest mode, stops the key as
// well.
void RegisterWindow::goToPage(Page page)
{
    QToolButton* side = m_sideButtons[static_cast<std::size_t>(page)];
    if (!side->isEnabled())
        return;
    side->click();
    // The keyboard goes on in the page, at its first control.
    QWidget* shown = m_pages->widget(page);
    // The focus chain is a ring through the whole window, so the loop ends when it is back at the
    // page, and isAncestorOf skips the controls outside it. A control that takes focus by click
    // alone fails the TabFocus test. If nothing fits, no focus is set here.
    for (QWidget* next = shown->nextInFocusChain(); next != shown; next = next->nextInFocusChain()) {
        if (shown->isAncestorOf(next) && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            next->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

void RegisterWindow::wirePages()
{
    connect(m_listPage, &ListPage::rowClicked, m_showPage, &ShowPage::listClicked);
    connect(m_listPage, &ListPage::keyTyped, m_showPage, &ShowPage::listKeyTyped);
    connect(m_listPage, &ListPage::openRequested, m_showPage, &ShowPage::open);
    // Switching from code does not run tabChanged, so the side button is pressed here by hand, and
    // pageChangedByUser is not sent back to the show page that made the request.
    connect(m_showPage, &ShowPage::showRequested, this, [this] {
        setActivePage(ShowTab);
        pressSideButton(ShowTab);
    });
    connect(m_showPage, &ShowPage::changeSaved, this, &RegisterWindow::showSavedChange);
    // The files are looked at first and the list is filled afterwards in any case, even when
    // followFiles had no session to ask.
    connect(m_listPage, &ListPage::refreshRequested, this, [this] {
        followFiles();
        m_listPage->refillList();
    });
    connect(this, &RegisterWindow::pageChangedByUser, m_showPage, &ShowPage::pageChanged);
    // A search has no result list of its own here: its signals clear the list page's rows, append
    // to them and show them in batches while it runs. The page is switched only when the search
    // has finished.
    connect(m_searchPage, &SearchPage::searchStarted, m_listPage, &ListPage::clearRows);
    connect(m_searchPage, &SearchPage::applicationFound, m_listPage, &ListPage::appendRow);
    connect(m_searchPage, &SearchPage::batchFound, m_listPage, &ListPage::showAddedRows);
    connect(m_searchPage, &SearchPage::searchFinished, this, &RegisterWindow::showSearchResults);
    connect(m_searchPage->allYearsResults(), &AllYearsResults::openRequested, m_showPage, &ShowPage::openInYear);
}

RegisterWindow::~RegisterWindow()
{
    // The pages use the context, which the members' destruction ends before Qt deletes the children.
    delete m_pages;
}

// Called near the end of the constructor, when the pages already exist. A page's constructor
// therefore cannot count on these earliest dates or on programDir; it has to read them later.
void RegisterWindow::startPages()
{
    m_state.minBirthDate = QDate(1980, 1, 1);
    m_state.minReceivedDate = QDate(2007, 1, 1);
    m_addPage->setReceivedDate(m_state.now());
    m_showPage->setReceivedDate(m_state.now());
    m_state.programDir = programDirOf(m_state.executablePath);
}

// Expects a session that is not null. The signals are connected before the pages are first brought
// up to date, so no change in between is missed. A guest's session returns early, without the last
// number, the list or the database label.
void RegisterWindow::startSession(std::unique_ptr<session::RegisterSession> session)
{
    // Taken before the pointer is moved away: afterwards session is null, while this reference
    // still names the object that the context now owns.
    session::RegisterSession& opened = *session;
    // A plan set on the window before the login would otherwise not reach the session, which is
    // created elsewhere.
    opened.setFaultPlan(m_context->faultPlan());
    m_context->setSession(std::move(session));
    // The two signals go to different slots: recordsChanged fills the list anew, while
    // recordsChangedElsewhere leaves it to the list page to follow the file.
    connect(&opened, &session::RegisterSession::recordsChanged, m_listPage, &ListPage::refillList);
    connect(&opened, &session::RegisterSession::recordsChangedElsewhere, m_listPage, &ListPage::followFile);
    connect(&opened, &session::RegisterSession::lastNumberChanged, m_addPage, &AddPage::setLastNumber);
    connect(&opened, &session::RegisterSession::schoolsChanged, m_schoolPage, &SchoolPage::showSchools);
    connect(&opened, &session::RegisterSession::accessChanged, this, &RegisterWindow::updateCaption);
    connect(&opened, &session::RegisterSession::dayCopied, this, [this](const QString& warning) {
        if (!warning.isEmpty())
            m_context->dialogs().warning(warning);
    });
    // A database that may only be read says so on the pages that save, before anything is typed in vain.
    connect(&opened, &session::RegisterSession::accessChanged, m_addPage, &AddPage::showAccess);
    connect(&opened, &session::RegisterSession::accessChanged, m_schoolPage, &SchoolPage::showAccess);
    connect(&opened, &session::RegisterSession::accessChanged, m_showPage, &ShowPage::showAccess);
    // Called once by hand, because accessChanged tells only of later changes and the state at
    // opening would go unseen. The last number is fetched below for the same reason.
    m_addPage->showAccess();
    m_schoolPage->showAccess();
    m_showPage->showAccess();
    connect(&opened, &session::RegisterSession::usedValuesChanged, this, &RegisterWindow::offerUsedValues);
    // What another database offered is not this one's.
    offerUsedValues();
    m_schoolPage->showSchools();
    if (opened.isGuest()) {
        // The guest keeps the chosen database for searching, but gets no school list, list or labels.
        enterGuestMode();
        return;
    }
    m_addPage->setLastNumber(opened.lastNumber());
    updateCaption();
    refillList();
    m_listPage->baseLabel()->setText(QStringLiteral("Baza : ") +
                                     QFile::decodeName(QByteArray::fromStdString(opened.place().databasePath())));
}

// Null before startSession, so code that can run earlier, such as the timer, the caption and the
// closing, tests the result first.
session::RegisterSession* RegisterWindow::session() const
{
    return m_context->session();
}

SchoolNames& RegisterWindow::schools()
{
    return m_context->schools();
}

void RegisterWindow::setAuxiliaryWindows(FormErrorWindow& formErrors, BusyWindow& busy)
{
    m_context->setAuxiliaryWindows(formErrors, busy);
}

baza::StorageNotices& RegisterWindow::notices()
{
    return m_context->notices();
}

void RegisterWindow::setFaultPlan(baza::FaultPlan* faults)
{
    m_context->setFaultPlan(faults);
}

baza::FaultPlan* RegisterWindow::faultPlan() const
{
    return m_context->faultPlan();
}

void RegisterWindow::showBusy()
{
    m_context->showBusy();
}

void RegisterWindow::hideBusy()
{
    m_context->hideBusy();
}

void RegisterWindow::updateCaption()
{
    setWindowTitle(caption());
}

// These two values count only while there is no session; once one is open, caption() asks the
// session instead.
void RegisterWindow::showFileState(bool readOnly, bool folderReadOnly)
{
    m_fileReadOnly = readOnly;
    m_folderReadOnly = folderReadOnly;
    updateCaption();
}

void RegisterWindow::refillList()
{
    m_listPage->refillList();
}

// Without a session both pages get empty lists, which replaces what was offered before.
void RegisterWindow::offerUsedValues()
{
    for (const baza::Field field : {baza::Field::Decision, baza::Field::ExamReason}) {
        const QStringList values = session() ? session()->usedValues(field) : QStringList();
        m_addPage->offerUsedValues(field, values);
        m_showPage->offerUsedValues(field, values);
    }
}

void RegisterWindow::showSearchResults(const session::WalkOutcome& search)
{
    // Also when nothing was found: the list page says so instead of an unchanged search page.
    setActivePage(ListTab);
    pressSideButton(ListTab);
    m_listPage->showSearchResults(search);
    // The keyboard goes on in what was found: Enter opens an application.
    m_listPage->view()->setFocus(Qt::OtherFocusReason);
}

void RegisterWindow::showSavedChange(const baza::RecordSummary& saved)
{
    // The session has had the list filled again.
    setActivePage(ListTab);
    // When showApplication returns false, the list goes to the row remembered from before the
    // refill, so the clerk stays near the place where the work was.
    if (!m_listPage->showApplication(saved))
        m_listPage->showRow(m_listPage->rowBeforeRefill());
}

void RegisterWindow::followFiles()
{
    if (session::RegisterSession* opened = session())
        opened->followFiles();
}

// Each timer tick either looks or is skipped; nothing is made up for. With a key pressed 1500 ms
// before a tick, that tick is left out, and the next one, 4500 ms after the key, looks if nothing
// more was typed. An open drop-down list counts as a popup and also holds the look back.
void RegisterWindow::followWhenIdle()
{
    if (!isActiveWindow() || !isEnabled() || QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
        m_sinceKey.elapsed() < typingPauseMs)
        return;
    followFiles();
}

void RegisterWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The event comes both when the window gains and when it loses activation, hence the test of
    // isActiveWindow. Passing this as the receiver drops the delayed call if the window is
    // destroyed first.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isEnabled())
        // After the event: a window that is being activated is not to be read from in the middle of it.
        QTimer::singleShot(0, this, &RegisterWindow::followFiles);
}

// Installed on the application, so it sees the key presses of dialogs too. One press may pass here
// several times on its way from the window to a control, which merely restarts the clock again.
// The event is not swallowed: the base class returns false and it goes on to its receiver.
bool RegisterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        m_sinceKey.restart();
    return QWidget::eventFilter(watched, event);
}

void RegisterWindow::setActivePage(Page page)
{
    m_pages->setActivePage(page);
}

RegisterWindow::Page RegisterWindow::activePage() const
{
    return static_cast<Page>(m_pages->currentIndex());
}

// The group is exclusive, so checking one button releases the others. No page is switched; callers
// that want both also call setActivePage.
void RegisterWindow::pressSideButton(Page page)
{
    m_sideButtons[static_cast<std::size_t>(page)]->setChecked(true);
}

// checkedId is -1 when no button is pressed. That does not arise after construction, because
// createPages presses the first button and an exclusive group keeps one pressed.
RegisterWindow::Page RegisterWindow::pressedSideButton() const
{
    return static_cast<Page>(m_sideGroup->checkedId());
}

// Searches all pages by object name, so the names given in the pages' constructors must stay
// unique and unchanged. The result is null for a number that no box carries, and enterGuestMode
// uses it without a test.
QGroupBox* RegisterWindow::groupBox(int number) const
{
    return findChild<QGroupBox*>(QStringLiteral("GroupBox%1").arg(number));
}

QLabel* RegisterWindow::lastNumberLabel() const
{
    return m_addPage->lastNumberLabel();
}

// Nothing in this class opens the boxes, buttons and tabs again, so guest mode lasts as long as
// the window.
void RegisterWindow::enterGuestMode()
{
    // Boxes 2 and 3 are those of the school page. Box 4 is not named because it lies inside box 3
    // and is hidden and disabled with it.
    for (const int number : {1, 2, 3, 5}) {
        QGroupBox* box = groupBox(number);
        box->setEnabled(false);
        box->setVisible(false);
    }
    m_listPage->enterGuestMode();
    // A guest only searches: the ways to the pages that change data are visibly closed.
    for (const Page page : {AddTab, SchoolTab, ShowTab}) {
        m_sideButtons[static_cast<std::size_t>(page)]->setEnabled(false);
        m_pages->setTabEnabled(page, false);
    }
    // Done last, because Qt's tab bar picks another tab by itself when the current one is
    // disabled.
    setActivePage(SearchTab);
    pressSideButton(SearchTab);
    updateCaption();
}

// A read-only database hides the note about a read-only folder, so at most one of the two is
// shown, while the guest note is added to either. A guest in a read-only database sees both
// "(tylko do odczytu)" and "tryb gościa".
QString RegisterWindow::caption() const
{
    QString text = QStringLiteral("Korvel  v" KORVEL_VERSION);
    const session::RegisterSession* opened = session();
    const bool readOnly = opened ? opened->readOnly() : m_fileReadOnly;
    const bool folderReadOnly = opened ? opened->folderReadOnly() : m_folderReadOnly;
    if (readOnly)
        text += QStringLiteral(" (tylko do odczytu)");
    else if (folderReadOnly)
        text += QStringLiteral(" (zmian wniosków nie można zapisać: folder bazy jest tylko do odczytu)");
    if (opened && opened->isGuest())
        text += QStringLiteral(" – tryb gościa");
    return text;
}

void RegisterWindow::focusFirstBox()
{
    if (activePage() == SearchTab)
        m_searchPage->focusFirstBox();
    else
        m_addPage->focusFirstBox();
}

// Unlike a click on a tab, this emits no pageChangedByUser, so ShowPage::pageChanged does not run.
// The button is already pressed when the click arrives.
void RegisterWindow::sideButtonClicked(Page page)
{
    setActivePage(page);
    followFiles();
}

void RegisterWindow::tabChanged(int index)
{
    pressSideButton(static_cast<Page>(index));
    emit pageChangedByUser(index);
    followFiles();
}

void RegisterWindow::finishClicked()
{
    close();
}

// The steps run from what can still be refused to what cannot: first the disabled window, then the
// question, then the base class, and only for an accepted event the copy and the signal. A close()
// from the program is not spontaneous, so it passes even while the window is disabled.
void RegisterWindow::closeEvent(QCloseEvent* event)
{
    // While a dialog keeps the window disabled, the window manager's close icon must not end the program.
    if (!isEnabled() && event->spontaneous()) {
        event->ignore();
        return;
    }
    if (!mayThrowAwayUnsaved()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Before closed is emitted, because the program ends on that signal and the copy still needs
    // the session.
    copyTodaysWork();
    emit closed();
}

// One question covers both pages. If both hold unsaved values and the clerk stays, the add page is
// shown, as it is asked first.
bool RegisterWindow::mayThrowAwayUnsaved()
{
    if (!m_askBeforeClosing)
        return true;
    const bool adding = m_addPage->hasUnsavedValues();
    if (!adding && !m_showPage->hasUnsavedValues())
        return true;
    if (m_context->dialogs().question(QStringLiteral("Wniosek nie został zapisany. Zakończyć mimo to?")))
        return true;
    // The clerk goes on where the application was being typed.
    const Page page = adding ? AddTab : ShowTab;
    setActivePage(page);
    pressSideButton(page);
    return false;
}

// close() delivers its event before it returns, so the flag has to be down only during the call.
// The day's copy is still taken; only the question is left out.
void RegisterWindow::endWithoutQuestion()
{
    m_askBeforeClosing = false;
    close();
    m_askBeforeClosing = true;
}

void RegisterWindow::copyTodaysWork()
{
    session::RegisterSession* opened = session();
    if (!opened || !opened->savedSinceDayCopy())
        return;
    std::unique_ptr<QProgressDialog> window;
    // The progress window counts in int. A file of 3 GiB has 3221225472 bytes, which is more than
    // an int holds, but 3145728 as KiB; larger results are capped at INT32_MAX.
    const auto kibibytes = [](std::uint64_t bytes) {
        return static_cast<int>(std::min<std::uint64_t>(bytes >> 10, INT32_MAX));
    };
    // Called by the session while it copies. The window is made at the first call whose total
    // reaches the limit, so a small copy shows none.
    const auto progress = [&](std::uint64_t done, std::uint64_t total) {
        if (total < session::bytesWithoutProgress)
            return;
        if (!window) {
            // No cancel button: a copy stopped half-way would only leave the day's work without one.
            window = platform::makeProgressWindow(
                this, QStringLiteral("BackupProgress"), QStringLiteral("Kopia zapasowa"),
                QStringLiteral("Zapisuję kopię zapasową dzisiejszej pracy…"), QString(), kibibytes(total));
            window->show();
        }
        window->setValue(kibibytes(done));
        // The copy keeps this thread busy, so the progress window is painted only when events are
        // handled here.
        QApplication::processEvents();
    };
    const session::DayCopy copied = opened->copyTodaysWork(m_state.now().date(), progress);
    if (!copied.warning.isEmpty())
        m_context->dialogs().warning(copied.warning);
}
