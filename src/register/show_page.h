// The show/change page: an application opened from the list, changed and written back.
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "session/register_session.h"
#include "storage/record_mirror.h"
#include "storage/record_store.h"

class PageContext;
class RecordForm;
class QGroupBox;
class QLabel;
class QPushButton;

class ShowPage : public QWidget
{
    Q_OBJECT
public:
    // The key and number of the opened application as the store keeps them (Windows-1250 bytes).
    struct EditKey
    {
        std::string firstName;
        std::string lastName;
        std::string birthDate;
        std::string school;
        std::string number;
    };

    explicit ShowPage(PageContext& context);
    ~ShowPage() override;
    void setReceivedDate(const QDateTime& now);
    // Empties the page and closes the application it held; the date received becomes receivedDate.
    void clearShowPage(const QDate& receivedDate);

    // Opens the application with this key from the list (a double click on its row); position is where the list
    // saw the last record with the key, when it knows.
    void open(const baza::RecordKey& key, std::optional<std::uint64_t> position);
    // Opens an application that a search of every year found in the database fileName of the data folder: the open
    // database's as open does, another year's read-only, with its year in the page's caption and a line that says
    // why nothing is saved.
    void openInYear(const std::string& fileName, const baza::RecordKey& key, std::optional<std::uint64_t> position);
    void listClicked();
    void listKeyTyped();
    // The user moved to another page.
    void pageChanged(int page);
    // The key of the application opened last.
    const EditKey& openedKey() const { return m_openedKey; }
    // An application is open and the clerk changed it without saving.
    bool hasUnsavedValues() const;
    // "Zapisz zmiany" is enabled while an application is open and the session takes changes; otherwise a line above
    // it says why not.
    void showAccess();
    // The values that a free-text box offers as the clerk types (the decision and the reason).
    void offerUsedValues(baza::Field field, const QStringList& values);

signals:
    // The page is to be shown: it is opening an application.
    void showRequested();
    // A change was saved (or the application was found changed or gone): the list, filled again, is to be shown at
    // the row it had.
    void changeSaved(const baza::RecordSummary& saved);

protected:
    // Enter that no control took presses "Zapisz zmiany" while it is enabled, or the button with the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void saveChange();
    void clearPage();
    // The application on the page, on paper or in a PDF file.
    void printClick();
    void pdfClick();
    // Whether the page holds an application: saving and printing need one.
    void setOpened(bool opened);

    void layOut();
    // Opens the record on the page; Missing when the file no longer holds an application with the key.
    baza::OpenStatus openRecord(const baza::RecordKey& key, std::optional<std::uint64_t> position);
    // Tells the outcome of a save that stored nothing; true when the list and the page are to be shown again.
    bool reportUnsaved(baza::ChangeOutcome outcome);
    // Whether the page's values would give the application the key of another stored application.
    session::KeyCheck checkKey();
    QDate today() const;
    // The database of the application on the page: another year's, or the open one.
    std::string shownDatabase() const;

    PageContext& m_context;
    QGroupBox* m_group;
    std::unique_ptr<RecordForm> m_fields;
    QPushButton* m_clear;
    QPushButton* m_save;
    // The opened application's bytes as read: a save writes only while the file still holds exactly these.
    baza::RequestRecord m_opened;
    EditKey m_openedKey;
    QPushButton* m_print;
    QPushButton* m_pdf;
    QLabel* m_refusal;
    // An application is open on the page (saving and printing need one).
    bool m_holdsApplication = false;
    // The file name of another year's database whose application the page shows read-only; empty for the open one.
    std::string m_otherYear;
};
