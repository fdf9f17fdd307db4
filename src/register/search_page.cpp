/*
 * Builds the form for the six search criteria and runs the search they describe. Pressing the
 * search button reads the controls afresh through criteria() and either walks the open database
 * or, with the all-years box checked, hands the criteria to the results widget under the buttons.
 * A walk of the open database reports through signals alone: searchStarted, then applicationFound
 * for each row with batchFound after each full batch, one last batchFound, and searchFinished. The
 * order matters to receivers, since rows announced by applicationFound wait for the next
 * batchFound to be shown.
 */
#include "register/search_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/controls.h"
#include "platform/error_report.h"
#include "platform/text_codec.h"
#include "register/all_years_results.h"
#include "register/enter_key.h"
#include "register/filter_hint.h"
#include "register/input_filters.h"
#include "register/page_context.h"
#include "session/app_state.h"
#include "session/field_presentation.h"
#include "session/school_names.h"

namespace {

using F = baza::Field;

// The birth date that means "any date".
const QDate anyBirthDate(1980, 1, 1);
// Counted over one whole search: 10000 rows found give batches of 4096, 4096 and 1808, the last
// sent once the walk is over. With exactly 4096 rows that last batch is empty, so a receiver of
// batchFound must accept one with no rows.
constexpr std::size_t batchRecords = 4096;

} // namespace

SearchPage::SearchPage(PageContext& context)
    : m_context(context)
{
    setObjectName(QStringLiteral("TabSheet4"));

    using session::typedLimit;
    const auto name = [](baza::Field field) {
        return QString::fromLatin1(session::controlName(field, session::FieldPage::Search));
    };
    // The order of creation is the Tab order, as layOut sets none; keep it in step with the rows
    // there.
    m_lastName = new platform::EditBox(name(F::LastName), typedLimit(F::LastName), true, this);
    m_firstName = new platform::EditBox(name(F::FirstName), typedLimit(F::FirstName), true, this);
    m_school = new platform::ChoiceBox(name(F::School), this);
    m_birthDate = new platform::DatePicker(name(F::BirthDate), this);
    m_birthDate->setDate(anyBirthDate);
    // Asked through a callback, so the date comes from the program's clock at the time of the
    // call, not from when the page was built.
    m_birthDate->setToday([this] { return m_context.state().now().date(); });
    m_number = new platform::EditBox(name(F::Number), typedLimit(F::Number), false, this);
    m_status = new platform::ChoiceBox(name(F::Status), this);
    m_status->replaceItems({QStringLiteral("Poradnia"), QStringLiteral("Archiwum")});
    // Created before the buttons, so that Tab reaches it after the status.
    m_allYears = new QCheckBox(QStringLiteral("&We wszystkich latach"), this);
    m_allYears->setObjectName(QStringLiteral("CheckBoxAllYears"));
    m_allYears->setToolTip(QStringLiteral("Szukaj też w bazach innych lat, które otwiera hasło tej bazy (Alt+W)"));
    m_reset = new QPushButton(QStringLiteral("&Resetuj"), this);
    m_reset->setObjectName(QStringLiteral("Button11"));
    m_search = new QPushButton(QStringLiteral("Szuk&aj"), this);
    m_search->setObjectName(QStringLiteral("Button10"));
    m_yearsResults = new AllYearsResults(m_context, this);
    // Must follow the creation of all the controls, because layOut puts these pointers straight
    // into its layouts.
    layOut();

    bindFilter(m_lastName, filterSearchName);
    bindFilter(m_firstName, filterSearchName);
    bindFilter(m_number, filterSearchNumber);
    for (platform::EditBox* box : {m_lastName, m_firstName, m_number})
        bindLimitHint(box);
    connect(m_search, &QPushButton::clicked, this, &SearchPage::search);
    connect(m_reset, &QPushButton::clicked, this, &SearchPage::clearCriteria);
    // The names are fetched when the box is entered, not here, so the box offers the school list
    // as it stands at that moment.
    connect(m_school, &platform::ChoiceBox::entered, this, &SearchPage::offerSchools);
    // Results of every year are not what a search of this year would show.
    connect(m_allYears, &QCheckBox::toggled, m_yearsResults, &QWidget::hide);
}

void SearchPage::layOut()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(12);
    const std::pair<baza::Field, QWidget*> rows[] = {
        {F::LastName, m_lastName},   {F::FirstName, m_firstName}, {F::School, m_school},
        {F::BirthDate, m_birthDate}, {F::Number, m_number},       {F::Status, m_status},
    };
    int row = 0;
    for (const auto& [field, control] : rows) {
        auto* label = new QLabel(session::searchLabel(field), panel);
        // If the label's text marks a letter with &, Alt and that letter move the keyboard to this
        // control.
        label->setBuddy(control);
        fields->addWidget(label, row, 0, Qt::AlignRight);
        fields->addWidget(control, row, 1);
        ++row;
    }
    // After six fields row is 6, so the check box gets the line under the status, in the controls'
    // column.
    fields->addWidget(m_allYears, row, 1);
    m_lastName->setMinimumWidth(200);
    // Wide enough for the longest school name that the record keeps.
    m_school->setMinimumContentsLength(session::schoolNameLength);
    m_school->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_number->setMaximumWidth(80);
    m_birthDate->setMaximumWidth(120);
    // The empty third column takes the spare width, which keeps labels and controls together on
    // the left.
    fields->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_reset);
    buttons->addWidget(m_search);

    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(24, 24, 24, 24);
    panelLayout->addLayout(fields);
    panelLayout->addSpacing(24);
    panelLayout->addLayout(buttons);
    // While the results show, they take nearly all the spare height (100 parts to 1); once hidden,
    // they leave it to the stretch below and the form stays at the top.
    panelLayout->addWidget(m_yearsResults, 100);
    panelLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(panel);
}

void SearchPage::keyPressEvent(QKeyEvent* event)
{
    if (!pressOnEnter(event, focusWidget(), m_search))
        QWidget::keyPressEvent(event);
}

baza::SearchCriteria SearchPage::criteria() const
{
    using platform::toStored;
    baza::SearchCriteria result;
    result.lastName = toStored(nameText(m_lastName->text()));
    result.firstName = toStored(nameText(m_firstName->text()));
    // Index -1, which clearCriteria sets, means nothing chosen and gives an empty string; the
    // status follows the same rule.
    result.school = m_school->currentIndex() < 0 ? std::string() : toStored(m_school->currentText());
    result.birthDate = toStored(m_birthDate->dateText());
    result.number = toStored(m_number->text());
    result.status = m_status->currentIndex() < 0 ? std::string() : toStored(m_status->currentText());
    return result;
}

// Each early return comes before showBusy, because hideBusy is called only near the end and a
// return in between would leave the busy window up.
void SearchPage::search()
{
    platform::reportErrors(m_context.dialogs(), [this] {
        // A birth date that is not whole is no criterion: the search waits until it is.
        m_birthDate->settle();
        if (!m_birthDate->isWhole()) {
            m_context.addFormError(QStringLiteral("Data urodzenia jest niepełna: wpisz dzień, miesiąc i rok!"));
            m_context.showFormErrors(m_birthDate);
            return;
        }
        session::RegisterSession* session = m_context.session();
        if (!session)
            return;
        if (m_allYears->isChecked()) {
            m_yearsResults->search(criteria());
            return;
        }
        m_context.showBusy();
        // Rows go in by batches: one sort per batch, not one insertion per row, for a search that finds
        // the whole file. A failure only ends the gathering: the rows found so far are the result.
        const baza::StoreContext store = m_context.store();
        session::WalkWarnings warnings(store.notices, session::WalkWarnings::Mode::Show);
        // Stays Nothing if the walk throws, even after rows were found, because the assignment
        // below is then never reached.
        baza::Walked walked = baza::Walked::Nothing;
        try {
            emit searchStarted();
            std::size_t found = 0;
            const auto gather = [&](std::uint64_t position, const baza::RecordSummary& record) {
                emit applicationFound(position, record);
                if (++found % batchRecords == 0)
                    emit batchFound();
            };
            walked = session->search(warnings.watching(store), criteria(), gather);
        } catch (...) {
        }
        // Sends the rows left over from the last full batch, also after a walk that failed. It has
        // its own try so that an exception from a receiver can't skip hideBusy and searchFinished.
        try {
            emit batchFound();
        } catch (...) {
        }
        m_context.hideBusy();
        emit searchFinished(warnings.outcome(walked));
    });
}

// Resets the six criteria only: the all-years box keeps its state, and results already shown stay.
void SearchPage::clearCriteria()
{
    m_lastName->clear();
    m_number->clear();
    m_firstName->clear();
    m_school->setCurrentIndex(-1);
    m_status->setCurrentIndex(-1);
    m_birthDate->setDate(anyBirthDate);
}

void SearchPage::focusFirstBox()
{
    m_lastName->setFocus(Qt::OtherFocusReason);
}

void SearchPage::offerSchools()
{
    m_school->replaceItems(m_context.schoolNames());
}
