#include "register/add_page.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "platform/controls.h"
#include "platform/error_report.h"
#include "platform/text_codec.h"
#include "register/busy_guard.h"
#include "register/input_filters.h"
#include "register/list_page.h"
#include "register/school_page.h"
#include "register/tform1.h"
#include "startup/app_state.h"
#include "storage/record_store.h"

namespace {

const QDate firstBirthDate(1980, 1, 1);
constexpr int memoHeight = 72;

std::string stored(const QString& text)
{
    return platform::toStored(text);
}

} // namespace

AddPage::AddPage(TForm1& form)
    : m_form(form)
{
    setObjectName(QStringLiteral("TabSheet1"));
    m_group = new QGroupBox(QStringLiteral("Dodaj wniosek"), this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    buildControls();
    layOut();
    chainTabOrder();

    connect(m_firstName, &QLineEdit::textChanged, this, &AddPage::Edit1Change);
    connect(m_lastName, &QLineEdit::textChanged, this, &AddPage::Edit2Change);
    connect(m_schoolClass, &QLineEdit::textChanged, this, &AddPage::Edit3Change);
    connect(m_number, &QLineEdit::textChanged, this, &AddPage::Edit5Change);
    connect(m_save, &QPushButton::clicked, this, &AddPage::Button4Click);
    connect(m_clear, &QPushButton::clicked, this, &AddPage::Button5Click);
    connect(m_school, &platform::ChoiceBox::entered, this, &AddPage::ComboBox1Enter);
}

void AddPage::buildControls()
{
    using namespace platform;
    m_firstName = new EditBox(QStringLiteral("Edit1"), 20, true, m_group);
    m_lastName = new EditBox(QStringLiteral("Edit2"), 20, true, m_group);
    m_applicant = new MemoBox(QStringLiteral("Memo1"), 180, m_group);
    m_birthDate = new DatePicker(QStringLiteral("DateTimePicker1"), m_group);
    m_birthDate->setDate(firstBirthDate);
    m_school = new ChoiceBox(QStringLiteral("ComboBox1"), m_group);
    m_receivedDate = new DatePicker(QStringLiteral("DateTimePicker2"), m_group);
    // Three characters so that III can be typed; the record keeps two.
    m_schoolClass = new EditBox(QStringLiteral("Edit3"), 3, true, m_group);
    m_decision = new EditBox(QStringLiteral("Edit4"), 100, false, m_group);
    m_examReason = new EditBox(QStringLiteral("Edit15"), 100, false, m_group);
    m_number = new EditBox(QStringLiteral("Edit5"), 5, false, m_group);
    m_lastNumber = new QLabel(QStringLiteral("xxx"), m_group);
    m_lastNumber->setObjectName(QStringLiteral("xxx"));
    m_lastNumber->setStyleSheet(QStringLiteral("color: red;"));
    m_status = new ChoiceBox(QStringLiteral("ComboBox2"), m_group);
    m_status->replaceItems({QStringLiteral("Poradnia"), QStringLiteral("Archiwum")});
    m_district = new MemoBox(QStringLiteral("Memo2"), 180, m_group);
    m_attachments = new MemoBox(QStringLiteral("Memo3"), 180, m_group);
    m_remarks = new EditBox(QStringLiteral("Edit6"), 100, false, m_group);
    m_save = new QPushButton(QStringLiteral("Zapisz"), m_group);
    m_save->setObjectName(QStringLiteral("Button4"));
    m_clear = new QPushButton(QStringLiteral("Wyczyść"), m_group);
    m_clear->setObjectName(QStringLiteral("Button5"));
    // Enter on a focused button presses that button.
    m_save->setAutoDefault(true);
    m_clear->setAutoDefault(true);
    for (MemoBox* memo : {m_applicant, m_district, m_attachments})
        memo->setFixedHeight(memoHeight);
    m_number->setFixedWidth(60);
}

void AddPage::layOut()
{
    auto row = [this](QFormLayout* form, const char* caption, QWidget* field, QLayout* fieldLayout = nullptr) {
        auto* label = new QLabel(QString::fromUtf8(caption), m_group);
        label->setBuddy(field);
        if (fieldLayout)
            form->addRow(label, fieldLayout);
        else
            form->addRow(label, field);
    };
    auto column = [] {
        auto* form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return form;
    };
    QFormLayout* left = column();
    row(left, "Imię : ", m_firstName);
    row(left, "Nazwisko : ", m_lastName);
    row(left, "Wnioskodawca :", m_applicant);
    row(left, "Data urodzenia : ", m_birthDate);
    row(left, "Szkoła : ", m_school);
    row(left, "Data wpływu : ", m_receivedDate);
    row(left, "Klasa : ", m_schoolClass);

    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(m_number);
    numberRow->addWidget(m_lastNumber);
    numberRow->addStretch(1);
    QFormLayout* right = column();
    row(right, "Decyzja : ", m_decision);
    row(right, "Powód badania :", m_examReason);
    row(right, "Nr wniosku :", m_number, numberRow);
    row(right, "Stan : ", m_status);
    row(right, "Rejonizacja :", m_district);
    row(right, "Załączniki :", m_attachments);
    row(right, "Uwagi : ", m_remarks);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_save);

    auto* strip = new QFrame(m_group);
    strip->setObjectName(QStringLiteral("BlueStrip"));
    strip->setFixedHeight(5);
    strip->setStyleSheet(QStringLiteral("background-color: rgb(106, 95, 254);"));

    auto* groupLayout = new QVBoxLayout(m_group);
    groupLayout->addLayout(columns);
    groupLayout->addStretch(1);
    groupLayout->addLayout(buttons);
    groupLayout->addWidget(strip);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_group);
}

void AddPage::chainTabOrder()
{
    const QList<QWidget*> order = {m_firstName, m_lastName,  m_applicant,  m_birthDate, m_school,   m_receivedDate,
                                   m_schoolClass, m_decision, m_examReason, m_number,   m_status,   m_district,
                                   m_attachments, m_remarks,  m_save,       m_clear};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void AddPage::setReceivedDate(const QDateTime& now)
{
    m_receivedDate->setDate(now.date());
}

void AddPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_save->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AddPage::Button4Click()
{
    platform::reportErrors(m_form.dialogs(), [this] {
        if (!checkForm()) {
            m_form.showFormErrors();
            return;
        }
        const baza::RequestRecord record = recordFromPage();
        std::exception_ptr failure;
        try {
            storeRecord(record);
        } catch (...) {
            failure = std::current_exception();
        }
        // The list shows the whole database again however the save ended, before any failure is reported.
        refillList();
        if (failure)
            std::rethrow_exception(failure);
    });
}

bool AddPage::checkForm()
{
    const AppState& state = m_form.state();
    bool passed = true;
    auto check = [&](bool fails, const char* line) {
        if (fails) {
            m_form.addFormError(QString::fromUtf8(line));
            passed = false;
        }
    };
    check(m_firstName->text().isEmpty(), "Pole \"imię\" nie może być puste!");
    check(m_lastName->text().isEmpty(), "Pole \"nazwisko\" nie może być puste!");
    check(m_applicant->toPlainText().isEmpty(), "Pole \"wnioskodawca\" nie może być puste!");
    check(m_school->currentText().isEmpty(), "Pole \"szkoła\" nie może być puste!");
    check(m_schoolClass->text().isEmpty(), "Pole \"klasa\" nie może być puste!");
    check(m_birthDate->date() < state.minBirthDate, "Data urodzenia dziecka jest nie prawidlowa!");
    check(m_receivedDate->date() < state.minReceivedDate, "Data wpływu jest nie prawidlowa!");
    check(m_number->text().isEmpty(), "Pole \"numer\" nie może być puste!");
    check(m_status->currentIndex() < 0, "Pole \"stan\" nie może być puste!");
    return passed;
}

baza::RequestRecord AddPage::recordFromPage() const
{
    baza::RecordValues values;
    values.firstName = stored(m_firstName->text());
    values.lastName = stored(m_lastName->text());
    values.applicant = stored(m_applicant->storedText());
    values.birthDate = stored(m_birthDate->dateText());
    values.school = stored(m_school->currentText());
    values.schoolClass = stored(m_schoolClass->text());
    values.receivedDate = stored(m_receivedDate->dateText());
    values.examReason = stored(m_examReason->text());
    values.decision = stored(m_decision->text());
    values.status = stored(m_status->currentText());
    values.district = stored(m_district->storedText());
    values.attachments = stored(m_attachments->storedText());
    values.remarks = stored(m_remarks->text());
    return baza::buildRecord(values, stored(m_number->text()));
}

void AddPage::storeRecord(const baza::RequestRecord& record)
{
    BusyGuard busy(m_form);
    const std::string number = stored(m_number->text());
    const baza::StoreContext store = m_form.store();
    const baza::DuplicateResult duplicate =
        baza::findDuplicate(store, stored(m_firstName->text()),
                            stored(m_lastName->text()), stored(m_birthDate->dateText()),
                            stored(m_school->currentText()), number);
    // A check that could not read every record proves nothing: appending might store the same child or
    // number twice, and a later change of one of two records with the same key would overwrite both.
    // A damaged partial record at the end is only warned about: the append writes over it.
    if (!duplicate.complete) {
        m_form.hideBusy();
        return;
    }
    if (duplicate.personIndex != -1) {
        m_form.hideBusy();
        m_form.dialogs().information(QStringLiteral("Ta osoba już jest zarejestrowana !"));
        return;
    }
    if (duplicate.numberTaken) {
        m_form.hideBusy();
        m_form.dialogs().information(
            QStringLiteral("Numer wniosku jest nieprawidłowy, już taki istnieje! Popraw numer."));
        return;
    }
    AppState& state = m_form.state();
    if (!baza::appendRecord(store, state.header, record, number)) {
        m_form.hideBusy();
        return;
    }
    m_lastNumber->setText(platform::fromStored(baza::plainText(state.header.lastNumber)));
    m_form.hideBusy();
    m_form.dialogs().information(QStringLiteral("Wniosek został dodany do bazy !!!"));
}

void AddPage::refillList()
{
    BusyGuard busy(m_form);
    m_form.listPage().refillList();
}

void AddPage::Button5Click()
{
    for (platform::EditBox* box : {m_firstName, m_lastName, m_schoolClass, m_decision, m_number, m_remarks,
                                   m_examReason})
        box->clear();
    for (platform::MemoBox* memo : {m_applicant, m_district, m_attachments})
        memo->clear();
    m_school->setCurrentIndex(-1);
    m_status->setCurrentIndex(-1);
    m_birthDate->setDate(firstBirthDate);
    m_receivedDate->setDate(m_form.state().now().date());
}

void AddPage::ComboBox1Enter()
{
    m_school->replaceItems(m_form.schoolPage().schools());
}

void AddPage::Edit1Change()
{
    filterName(m_firstName);
}

void AddPage::Edit2Change()
{
    filterName(m_lastName);
}

void AddPage::Edit3Change()
{
    filterClass(m_schoolClass);
}

void AddPage::Edit5Change()
{
    filterDigits(m_number);
}
