// The register window: side buttons, the page control with its five pages, and what the pages share.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <memory>

#include "register/register_tabs.h"
#include "storage/notices.h"
#include "storage/record_mirror.h"
#include "storage/record_store.h"

struct AppState;
class PageContext;
class SchoolNames;
class FormErrorWindow;
class BusyWindow;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class AddPage;
class SchoolPage;
class ListPage;
class SearchPage;
class ShowPage;

namespace session {
class RegisterSession;
struct WalkOutcome;
} // namespace session

namespace platform {
class Dialogs;
class PageControl;
} // namespace platform

// The frame of the pages: it owns them and wires what one page says to what another does.
class RegisterWindow : public QWidget, public RegisterTabs
{
    Q_OBJECT
public:
    RegisterWindow(AppState& state, platform::Dialogs& dialogs, QWidget* parent = nullptr);
    ~RegisterWindow() override;

    // The auxiliary windows are created after this one; the pages reach them through their context.
    void setAuxiliaryWindows(FormErrorWindow& formErrors, BusyWindow& busy);

    PageContext& context() { return *m_context; }
    // The open register: the window follows what it announces, and a guest's has the pages that change data
    // closed. None before a login.
    void startSession(std::unique_ptr<session::RegisterSession> session);
    session::RegisterSession* session() const;
    SchoolNames& schools();
    baza::StorageNotices& notices();
    // Test seam for the file steps of every storage call made from the windows.
    void setFaultPlan(baza::FaultPlan* faults);
    baza::FaultPlan* faultPlan() const;
    void showBusy();
    void hideBusy();

    // The caption from what the login opened: a read-only database, a guest. Before a session, what the login
    // found of the chosen file.
    void updateCaption();
    void showFileState(bool readOnly, bool folderReadOnly);
    void refillList();
    // The list, its count, the last number and the school lists follow what other PCs saved: looked at cheaply when
    // the window is activated, when a page is shown, every few seconds while the clerk is not typing, and at once
    // with "Odśwież" (F5) on the list page.
    void followFiles();

    AddPage& addPage() { return *m_addPage; }
    SchoolPage& schoolPage() { return *m_schoolPage; }
    ListPage& listPage() { return *m_listPage; }
    SearchPage& searchPage() { return *m_searchPage; }
    ShowPage& showPage() { return *m_showPage; }

    // Makes a page active from the program's code: the page-change handler does not run.
    void setActivePage(Page page);
    Page activePage() const;
    // Presses a side button (releasing the others) without changing the page.
    void pressSideButton(Page page);
    Page pressedSideButton() const;

    QGroupBox* groupBox(int number) const;
    // The red last-number label of the add page.
    QLabel* lastNumberLabel() const;

    QString caption() const;
    // After a login: the first box of the page shown takes the keyboard.
    void focusFirstBox();
    // Ends the program without asking about an unsaved application: the program itself must end.
    void endWithoutQuestion();

signals:
    // The window closed: the program ends.
    void closed();
    // A tab was clicked by the user (after the side button was pressed).
    void pageChangedByUser(int page);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startPages();
    // The add and show/change pages offer the values that the session found in the file.
    void offerUsedValues();
    // Ctrl+1…5 go to the pages as the side buttons do, F5 looks at the files on every page.
    void bindKeys();
    // As the page's side button does; the page's first control takes the keyboard.
    void goToPage(Page page);
    void sideButtonClicked(Page page);
    void tabChanged(int index);
    void finishClicked();
    // When this PC saved something since the day's copy, the copy is taken again before the program ends.
    void copyTodaysWork();
    // Hides and disables the pages that change data; the side buttons and tabs that lead to them are disabled and
    // the caption says so.
    void enterGuestMode();
    // "Zakończ" and the window's close ask before a typed application is thrown away; false keeps the program.
    bool mayThrowAwayUnsaved();
    void createPages();
    void wirePages();
    // After a search: the list page shows what was found, if anything, and whether the search read the whole file.
    void showSearchResults(const session::WalkOutcome& search);
    // After a change was saved: the list page shows the database again, at the changed application.
    void showSavedChange(const baza::RecordSummary& saved);
    // The timer's look at the files, left out while the clerk types or a dialog is open.
    void followWhenIdle();

    AppState& m_state;
    std::unique_ptr<PageContext> m_context;
    bool m_fileReadOnly = false;
    bool m_folderReadOnly = false;

    platform::PageControl* m_pages = nullptr;
    QButtonGroup* m_sideGroup = nullptr;
    std::array<QToolButton*, 5> m_sideButtons{};
    QPushButton* m_finish = nullptr;

    AddPage* m_addPage = nullptr;
    SchoolPage* m_schoolPage = nullptr;
    ListPage* m_listPage = nullptr;
    SearchPage* m_searchPage = nullptr;
    ShowPage* m_showPage = nullptr;
    bool m_askBeforeClosing = true;
    QTimer* m_follow = nullptr;
    // Since the clerk's last key press anywhere in the program.
    QElapsedTimer m_sinceKey;
};
