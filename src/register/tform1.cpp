/*
 * Builds the register window and keeps its side buttons and tabs in step. One Page number serves
 * as tab index, button-group id and index into m_sideButtons, so the three orders must agree. A
 * side button click changes the page; a tab click presses the matching button and then emits
 * pageChangedByUser. The pages hold a reference to this window and reach the shared state,
 * dialogs, notices and store context through it. The error and busy windows arrive later through
 * setAuxiliaryWindows, and until then the calls meant for them do nothing.
 */
#include "register/tform1.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "register/add_page.h"
#include "register/list_page.h"
#include "register/school_page.h"
#include "register/search_page.h"
#include "register/show_page.h"
#include "register/tform2.h"
#include "register/tform5.h"
#include "register/window_notices.h"
#include "startup/app_state.h"

// The hints name title, system menu, minimise and close; maximise is left out, in keeping with the
// fixed size. State, dialogs and notices are set in the initialiser list, so they are ready when
// the pages are constructed with *this.
TForm1::TForm1(AppState& state, platform::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_state(state)
    , m_dialogs(dialogs)
    , m_notices(std::make_unique<WindowNotices>(dialogs))
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Korvel  v1.0.1"));
    setFixedSize(688, 463);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedWidth(185);
    auto* panelLayout = new QVBoxLayout(panel);
    m_sideGroup = new QButtonGroup(this);
    m_sideGroup->setExclusive(true);
    const QString captions[] = {QStringLiteral("Dodaj wniosek"), QStringLiteral("Dodaj/usuń szkołę"),
                                QStringLiteral("Pokaż wnioski"), QStringLiteral("Szukanie wniosków"),
                                QStringLiteral("Pokaż/zmień wniosek")};
    // The count 5 must match the captions, m_sideButtons and the Page values; a new page changes
    // all of them.
    for (int i = 0; i < 5; ++i) {
        auto* button = new QToolButton(panel);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        button->setText(captions[i]);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(36);
        // The id is the Page value, which lets pressedSideButton cast checkedId straight back.
        m_sideGroup->addButton(button, i);
        m_sideButtons[static_cast<std::size_t>(i)] = button;
        panelLayout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, i] { SpeedButtonClick(static_cast<Page>(i)); });
    }
    panelLayout->addStretch(1);
    m_finish = new QPushButton(QStringLiteral("Zakończ"), panel);
    m_finish->setObjectName(QStringLiteral("Button3"));
    panelLayout->addWidget(m_finish);
    connect(m_finish, &QPushButton::clicked, this, &TForm1::Button3Click);

    m_pages = new platform::PageControl(QStringLiteral("PageControl1"), this);
    m_addPage = new AddPage(*this);
    m_schoolPage = new SchoolPage(*this);
    m_listPage = new ListPage(*this);
    m_searchPage = new SearchPage(*this);
    m_showPage = new ShowPage(*this);
    // Tabs are added in the order of the Page enumerators, since setActivePage and activePage use
    // the value as the index.
    m_pages->addTab(m_addPage, QStringLiteral("Dodaj wniosek"));
    m_pages->addTab(m_schoolPage, QStringLiteral("Dodaj szkołę"));
    m_pages->addTab(m_listPage, QStringLiteral("Lista wniosków"));
    m_pages->addTab(m_searchPage, QStringLiteral("Szukanie wniosków"));
    m_pages->addTab(m_showPage, QStringLiteral("Pokaż/zmień wniosek"));
    // Five tabs share about 500 pixels: keep them narrow so none hides behind scroll arrows.
    m_pages->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 3px 2px; border: 1px solid #a0a0a0; border-bottom: none; background: #e4e4e4;"
        " margin-top: 2px; }"
        "QTabBar::tab:selected { background: #ffffff; margin-top: 0px; }"));
    m_pages->tabBar()->setExpanding(false);
    m_pages->setActivePage(AddTab);
    // Setting the page from code does not run the tab handler, so the first button is pressed by
    // hand.
    m_sideButtons[0]->setChecked(true);
    connect(m_pages, &platform::PageControl::userChanged, this, &TForm1::PageControl1Change);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(m_pages, 1);

    // Runs last because it calls into the add and show pages, which must exist by then.
    FormCreate();
}

TForm1::~TForm1() = default;

// Fills the start values of the shared state and the received dates of two pages. executablePath
// must be set before the window is constructed, as programDir is derived from it.
void TForm1::FormCreate()
{
    m_state.minBirthDate = QDate(1980, 1, 1);
    m_state.minReceivedDate = QDate(2007, 1, 1);
    m_addPage->setReceivedDate(m_state.now());
    m_showPage->setReceivedDate(m_state.now());
    m_state.programDir = programDirOf(m_state.executablePath);
    m_state.mayCloseLogin = false;
}

// Keeps plain pointers and takes no ownership, so both windows must stay alive as long as this one
// uses them.
void TForm1::setAuxiliaryWindows(TForm2& formErrors, TForm5& busy)
{
    m_formErrors = &formErrors;
    m_busy = &busy;
    // The cast holds because the constructor always puts a WindowNotices into m_notices; another
    // implementation there would break it.
    static_cast<WindowNotices&>(*m_notices).setBusyWindow(&busy);
}

// Built afresh on each call, so it carries the database path and fault plan of that moment.
baza::StoreContext TForm1::store()
{
    return baza::StoreContext{m_state.databasePath(), *m_notices, m_faults};
}

void TForm1::showBusy()
{
    if (m_busy)
        m_busy->showBusy();
}

void TForm1::hideBusy()
{
    if (m_busy)
        m_busy->hideBusy();
}

void TForm1::addFormError(const QString& line)
{
    if (m_formErrors)
        m_formErrors->addFormError(line);
}

void TForm1::showFormErrors()
{
    if (m_formErrors)
        m_formErrors->showFormErrors();
}

void TForm1::setActivePage(Page page)
{
    m_pages->setActivePage(page);
}

TForm1::Page TForm1::activePage() const
{
    return static_cast<Page>(m_pages->currentIndex());
}

// setChecked does not emit clicked, so SpeedButtonClick does not run and the page stays. The
// exclusive group releases the other buttons.
void TForm1::pressSideButton(Page page)
{
    m_sideButtons[static_cast<std::size_t>(page)]->setChecked(true);
}

TForm1::Page TForm1::pressedSideButton() const
{
    return static_cast<Page>(m_sideGroup->checkedId());
}

// Searches the whole tree of children by object name, so it reaches boxes inside the pages; null
// when no box has that number.
QGroupBox* TForm1::groupBox(int number) const
{
    return findChild<QGroupBox*>(QStringLiteral("GroupBox%1").arg(number));
}

QLabel* TForm1::lastNumberLabel() const
{
    return findChild<QLabel*>(QStringLiteral("xxx"));
}

void TForm1::enterGuestMode()
{
    // The boxes are used without a null test, so the pages must keep these object names.
    for (const int number : {1, 2, 3, 5}) {
        QGroupBox* box = groupBox(number);
        box->setEnabled(false);
        box->setVisible(false);
    }
    setActivePage(SearchTab);
}

// The checkable button has already pressed itself, so only the page is left to change.
void TForm1::SpeedButtonClick(Page page)
{
    setActivePage(page);
}

void TForm1::PageControl1Change(int index)
{
    // Pressed before the signal, so listeners already find the button matching the page.
    pressSideButton(static_cast<Page>(index));
    emit pageChangedByUser(index);
}

void TForm1::Button3Click()
{
    close();
}

// A close from the program's own code, such as Button3Click, is not spontaneous and passes the
// first test even while the window is disabled.
void TForm1::closeEvent(QCloseEvent* event)
{
    // While a dialog keeps the window disabled, the window manager's close icon must not end the program.
    if (!isEnabled() && event->spontaneous()) {
        event->ignore();
        return;
    }
    // The base class decides first; closed is emitted only if the event is still accepted
    // afterwards.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
