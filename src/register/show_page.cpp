#include "register/show_page.h"

#include <QKeyEvent>
#include <QPushButton>
#include <exception>
#include <stdexcept>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "platform/text_codec.h"
#include "register/input_filters.h"
#include "register/list_page.h"
#include "register/school_page.h"
#include "register/busy_guard.h"
#include "register/tform1.h"
#include "startup/app_state.h"

namespace {

// Runs its step when the scope ends, however it ends.
template <typename Step>
class OnExit
{
public:
    explicit OnExit(Step step)
        : m_step(std::move(step))
    {
    }
    ~OnExit() { m_step(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    Step m_step;
};

QString plain(const auto& field)
{
    return platform::fromStored(baza::fieldText(field));
}

QDate storedDate(const std::string& text)
{
    const QDate date = QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw std::runtime_error("'" + platform::fromStored(text).toStdString() + "' nie jest prawidłową datą.");
    return date;
}

// Chooses the entry equal to text whatever the letter case, or nothing.
void chooseIgnoringCase(platform::ChoiceBox* box, const QString& text)
{
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString));
}

std::string cut(const std::string& text, std::size_t length)
{
    return text.substr(0, std::min(text.size(), length));
}

std::string choice(const platform::ChoiceBox* box)
{
    return box->currentIndex() < 0 ? std::string() : platform::toStored(box->currentText());
}

} // namespace

ShowPage::ShowPage(TForm1& form)
    : m_form(form)
{
    setObjectName(QStringLiteral("TabSheet5"));
    buildControls();
    layOut();

    connect(m_firstName, &QLineEdit::textChanged, this, &ShowPage::Edit12Change);
    connect(m_lastName, &QLineEdit::textChanged, this, &ShowPage::Edit13Change);
    connect(m_schoolClass, &QLineEdit::textChanged, this, &ShowPage::Edit14Change);
    connect(m_number, &QLineEdit::textChanged, this, &ShowPage::Edit16Change);
    connect(m_save, &QPushButton::clicked, this, &ShowPage::Button1Click);
    connect(m_clear, &QPushButton::clicked, this, &ShowPage::Button6Click);
    ListPage& list = form.listPage();
    connect(&list, &ListPage::ListView1DblClick, this, &ShowPage::ListView1DblClick);
    connect(&list, &ListPage::ListView1Click, this, &ShowPage::ListView1Click);
    connect(&list, &ListPage::ListView1KeyPress, this, &ShowPage::ListView1KeyPress);
    connect(&form, &TForm1::pageChangedByUser, this, &ShowPage::PageControl1Change);
}

void ShowPage::setReceivedDate(const QDateTime& now)
{
    m_receivedDate->setDate(now.date());
}

QDate ShowPage::today() const
{
    return m_form.state().now().date();
}

void ShowPage::clearShowPage(const QDate& receivedDate)
{
    for (platform::EditBox* box : {m_firstName, m_lastName, m_examReason, m_number, m_schoolClass, m_remarks,
                                   m_decision})
        box->clear();
    for (platform::MemoBox* memo : {m_applicant, m_district, m_attachments})
        memo->clear();
    m_school->setCurrentIndex(-1);
    m_status->setCurrentIndex(-1);
    m_birthDate->setDate(m_form.state().minBirthDate);
    m_receivedDate->setDate(receivedDate);
    m_save->setEnabled(false);
}

void ShowPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
        button->click();
    else if (m_save->isEnabled())
        m_save->click();
}

void ShowPage::ListView1DblClick()
{
    platform::ReportView* view = m_form.listPage().view();
    if (!view->selectionModel()->hasSelection() || !m_form.state().fullAccess)
        return;
    int row = view->currentRow();
    if (row < 0)
        row = view->selectionModel()->selectedRows().value(0).row();
    bool found = true;
    const bool opened = platform::reportErrors(m_form.dialogs(), [&] {
        m_form.showBusy();
        OnExit done([this] {
            m_form.hideBusy();
            m_form.setActivePage(TForm1::ShowTab);
        });
        m_form.setActivePage(TForm1::ShowTab);
        m_form.pressSideButton(TForm1::ShowTab);
        clearShowPage(m_form.state().minReceivedDate);
        m_save->setEnabled(true);
        // A page filled only in part holds no application: saving it would wipe the fields never read.
        try {
            found = openRow(row);
        } catch (...) {
            m_save->setEnabled(false);
            throw;
        }
    });
    if (!opened || found)
        return;
    // The file changed since the list was filled: an empty page must never be saved over an application.
    m_save->setEnabled(false);
    m_form.dialogs().information(QStringLiteral("Nie znaleziono wniosku w bazie. Lista zostanie odświeżona."));
    m_form.showBusy();
    m_form.listPage().refillList();
    m_form.hideBusy();
}

bool ShowPage::openRow(int row)
{
    const platform::ReportRow& texts = m_form.listPage().model()->row(row);
    const baza::RecordKey key{platform::toStored(texts[0]), platform::toStored(texts[1]), platform::toStored(texts[2]),
                              platform::toStored(texts[3])};
    const std::optional<baza::RequestRecord> record = baza::readByKey(m_form.store(), key);
    if (!record)
        return false;
    fillPage(*record);
    return true;
}

void ShowPage::fillPage(const baza::RequestRecord& record)
{
    m_firstName->setText(plain(record.firstName));
    m_form.state().editKey = EditKey{cut(baza::fieldText(record.firstName), 20), cut(baza::fieldText(record.lastName), 20),
                                     cut(baza::fieldText(record.birthDate), 10), cut(baza::fieldText(record.school), 20),
                                     cut(baza::fieldText(record.number), 6)};
    m_lastName->setText(plain(record.lastName));
    m_applicant->setStoredText(plain(record.applicant));
    m_birthDate->setDate(storedDate(baza::fieldText(record.birthDate)));
    m_school->replaceItems(m_form.schoolPage().schools());
    chooseIgnoringCase(m_school, plain(record.school));
    m_receivedDate->setDate(storedDate(baza::fieldText(record.receivedDate)));
    m_schoolClass->setText(plain(record.schoolClass));
    m_examReason->setText(plain(record.examReason));
    m_number->setText(plain(record.number));
    m_decision->setText(plain(record.decision));
    chooseIgnoringCase(m_status, plain(record.status));
    m_district->setStoredText(plain(record.district));
    m_attachments->setStoredText(plain(record.attachments));
    m_remarks->setText(plain(record.remarks));
}

void ShowPage::ListView1Click()
{
    clearShowPage(m_form.state().minReceivedDate);
}

void ShowPage::ListView1KeyPress()
{
    clearShowPage(m_form.state().minReceivedDate);
}

void ShowPage::PageControl1Change(int page)
{
    if (page == TForm1::AddTab || page == TForm1::SchoolTab || page == TForm1::SearchTab)
        clearShowPage(today());
}

void ShowPage::Button6Click()
{
    clearShowPage(today());
}

bool ShowPage::checkForm()
{
    const AppState& state = m_form.state();
    const std::pair<bool, const char*> checks[] = {
        {m_firstName->text().isEmpty(), "Pole \"imię\" nie może być puste!"},
        {m_lastName->text().isEmpty(), "Pole \"nazwisko\" nie może być puste!"},
        {m_applicant->toPlainText().isEmpty(), "Pole \"wnioskodawca\" nie może być puste!"},
        {m_school->currentText().isEmpty(), "Pole \"szkoła\" nie może być puste!"},
        {m_schoolClass->text().isEmpty(), "Pole \"klasa\" nie może być puste!"},
        {m_birthDate->date() < state.minBirthDate, "Data urodzenia dziecka jest nie prawidlowa!"},
        {m_receivedDate->date() < state.minReceivedDate, "Data wpływu jest nie prawidlowa!"},
        {m_status->currentIndex() < 0, "Pole \"stan\" nie może być puste!"},
    };
    bool passed = true;
    for (const auto& [failed, line] : checks) {
        if (!failed)
            continue;
        m_form.addFormError(QString::fromUtf8(line));
        passed = false;
    }
    return passed;
}

baza::RecordValues ShowPage::pageValues() const
{
    using platform::toStored;
    baza::RecordValues values;
    values.firstName = toStored(m_firstName->text());
    values.lastName = toStored(m_lastName->text());
    values.applicant = toStored(m_applicant->storedText());
    values.birthDate = toStored(m_birthDate->dateText());
    values.school = choice(m_school);
    values.schoolClass = toStored(m_schoolClass->text());
    values.receivedDate = toStored(m_receivedDate->dateText());
    values.examReason = toStored(m_examReason->text());
    values.decision = toStored(m_decision->text());
    values.status = choice(m_status);
    values.district = toStored(m_district->storedText());
    values.attachments = toStored(m_attachments->storedText());
    values.remarks = toStored(m_remarks->text());
    return values;
}

baza::RecordKey ShowPage::keyOf(const baza::RecordValues& values) const
{
    // As the store keeps them, so the key compares with stored keys.
    return {cut(values.firstName, 20), cut(values.lastName, 20), cut(values.birthDate, 10), cut(values.school, 20)};
}

ShowPage::KeyCheck ShowPage::checkKey(const baza::RecordValues& values)
{
    const baza::RecordKey key = keyOf(values);
    const EditKey& opened = m_form.state().editKey;
    if (key.firstName == opened.firstName && key.lastName == opened.lastName && key.birthDate == opened.birthDate
        && key.school == opened.school)
        return KeyCheck::Free;
    BusyGuard busy(m_form);
    const baza::DuplicateResult found =
        baza::findDuplicate(m_form.store(), key.firstName, key.lastName, key.birthDate, key.school, opened.number);
    if (found.personIndex >= 0)
        return KeyCheck::Taken;
    return found.complete ? KeyCheck::Free : KeyCheck::Unknown;
}

void ShowPage::Button1Click()
{
    platform::reportErrors(m_form.dialogs(), [this] {
        const bool passed = checkForm();
        const int row = m_form.listPage().view()->currentRow();
        if (!passed) {
            m_form.showFormErrors();
            return;
        }
        const baza::RecordValues values = pageValues();
        // Two applications under one key would both be rewritten by the next save of either.
        const KeyCheck key = checkKey(values);
        if (key == KeyCheck::Taken)
            m_form.dialogs().information(QStringLiteral("Ta osoba już jest zarejestrowana !"));
        // A check that could not read every record proves nothing; its warning has been shown.
        if (key != KeyCheck::Free)
            return;
        if (!m_form.dialogs().question(QStringLiteral("Czy napewno chcesz zapisać zmiany we wniosku?")))
            return;
        const EditKey& opened = m_form.state().editKey;
        m_form.showBusy();
        std::exception_ptr failure;
        try {
            baza::updateByKey(m_form.store(), {opened.firstName, opened.lastName, opened.birthDate, opened.school},
                              opened.number, values, [this] { m_form.close(); });
        } catch (...) {
            failure = std::current_exception();
        }
        finishSave(row);
        if (failure)
            std::rethrow_exception(failure);
    });
}

void ShowPage::finishSave(int row)
{
    ListPage& list = m_form.listPage();
    list.refillList();
    m_form.hideBusy();
    m_form.setActivePage(TForm1::ListTab);
    list.view()->makeCurrent(row);
    list.view()->setFocus();
    clearShowPage(m_form.state().minReceivedDate);
}

void ShowPage::Edit12Change()
{
    filterName(m_firstName);
}

void ShowPage::Edit13Change()
{
    filterName(m_lastName);
}

void ShowPage::Edit14Change()
{
    filterClass(m_schoolClass);
}

void ShowPage::Edit16Change()
{
    filterDigits(m_number);
}
