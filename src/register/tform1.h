// The register window: side buttons, the page control with its five pages, and what the pages share.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "storage/notices.h"
#include "storage/record_store.h"

struct AppState;
class TForm2;
class TForm5;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class AddPage;
class SchoolPage;
class ListPage;
class SearchPage;
class ShowPage;

namespace platform {
class Dialogs;
class PageControl;
} // namespace platform

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    enum Page { AddTab = 0, SchoolTab = 1, ListTab = 2, SearchTab = 3, ShowTab = 4 };

    TForm1(AppState& state, platform::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // The auxiliary windows are created after this one; the pages reach them through here.
    void setAuxiliaryWindows(TForm2& formErrors, TForm5& busy);

    AppState& state() { return m_state; }
    platform::Dialogs& dialogs() { return m_dialogs; }
    baza::StorageNotices& notices() { return *m_notices; }
    // The record store's context for the database chosen at login.
    baza::StoreContext store();
    // Test seam for the file steps of every storage call made from the windows.
    void setFaultPlan(baza::FaultPlan* faults) { m_faults = faults; }
    baza::FaultPlan* faultPlan() const { return m_faults; }

    void showBusy();
    void hideBusy();
    void addFormError(const QString& line);
    void showFormErrors();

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

    // Hides and disables the pages that change data, in the order the guest login needs.
    void enterGuestMode();

signals:
    // The window closed: the program ends.
    void closed();
    // A tab was clicked by the user (after the side button was pressed).
    void pageChangedByUser(int page);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void SpeedButtonClick(Page page);
    void PageControl1Change(int index);
    void Button3Click();

    AppState& m_state;
    platform::Dialogs& m_dialogs;
    std::unique_ptr<baza::StorageNotices> m_notices;
    baza::FaultPlan* m_faults = nullptr;
    TForm2* m_formErrors = nullptr;
    TForm5* m_busy = nullptr;

    platform::PageControl* m_pages = nullptr;
    QButtonGroup* m_sideGroup = nullptr;
    std::array<QToolButton*, 5> m_sideButtons{};
    QPushButton* m_finish = nullptr;

    AddPage* m_addPage = nullptr;
    SchoolPage* m_schoolPage = nullptr;
    ListPage* m_listPage = nullptr;
    SearchPage* m_searchPage = nullptr;
    ShowPage* m_showPage = nullptr;
};
