/*
 * Builds the input controls of one application and moves its data both ways between them and the
 * store's records. The constructor creates the controls and keeps each twice: in a member of its
 * own type, and in a table by field for code that treats them alike. Stored bytes become text on
 * the way in through fill(), and text becomes stored bytes on the way out through values(),
 * number() and key(). Checks read the controls directly, so dates still being typed must be
 * settled first. Whether something is unsaved is found by comparing a fresh snapshot with the one
 * markSaved() took last.
 */
#include "register/record_form.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <stdexcept>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/filter_hint.h"
#include "register/input_filters.h"
#include "session/app_state.h"
#include "session/program_texts.h"

namespace {

// The birth date of an empty form, also the earliest one a save accepts.
const QDate firstBirthDate(1980, 1, 1);

// The text as a field of the record keeps it.
std::string cut(const std::string& text, baza::Field field)
{
    // Counts bytes of the stored form, so text must already be converted: 30 bytes for a field of
    // 25 keep the first 25, and a shorter text comes back whole.
    return text.substr(0, std::min(text.size(), baza::capacityOf(field)));
}

QString plain(const auto& field)
{
    return platform::fromStored(baza::fieldText(field));
}

// Takes just the ISO form and real calendar days: "2026-02-28" passes, while "2026-02-30" or an
// empty text raises an error that quotes the text.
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
    // findText gives -1 when no entry matches, and index -1 leaves the box with nothing chosen
    // instead of keeping the previous record's entry.
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString));
}

// With nothing chosen the result is an empty text, so callers need no special case for index -1.
std::string choice(const platform::ChoiceBox* box)
{
    return box->currentIndex() < 0 ? std::string() : platform::toStored(box->currentText());
}

std::string stored(const QString& text)
{
    return platform::toStored(text);
}

} // namespace

RecordForm::RecordForm(session::FieldPage page, bool numberTyped, QWidget* parent)
    : m_numberTyped(numberTyped)
{
    // Must come first: the control pointers have no value until build() sets them, and all the
    // bindings below use them.
    build(page, parent);
    bindFilter(m_firstName, filterName);
    bindFilter(m_lastName, filterName);
    bindFilter(m_schoolClass, filterClass);
    bindFilter(m_number, filterDigits);
    for (platform::EditBox* box :
         {m_firstName, m_lastName, m_schoolClass, m_decision, m_examReason, m_number, m_remarks})
        bindLimitHint(box);
    for (platform::MemoBox* memo : {m_applicant, m_district, m_attachments})
        bindLimitHint(memo);
    // A school is found by any part of its name, as the clerk remembers it ("nr 3").
    m_school->findByAnyPart();
    bindSchoolSearchHint(m_school);
}

void RecordForm::build(session::FieldPage page, QWidget* parent)
{
    using namespace platform;
    // Each control is named as the page names it and takes no more characters than its field keeps.
    const auto name = [&](Field field) { return QString::fromLatin1(session::controlName(field, page)); };
    // Files the control in the table under its field and hands it back with its own type, so that
    // one call fills both the table and the member. A control made without it would be missed by
    // control() and setReadOnly().
    const auto placed = [&](Field field, auto* control) {
        m_controls[baza::indexOf(field)] = control;
        return control;
    };
    const auto edit = [&](Field field, bool upperCase) {
        return placed(field, new EditBox(name(field), session::typedLimit(field), upperCase, parent));
    };
    const auto memo = [&](Field field) {
        return placed(field, new MemoBox(name(field), session::typedLimit(field), parent));
    };
    const auto date = [&](Field field) { return placed(field, new DatePicker(name(field), parent)); };
    const auto choice = [&](Field field) { return placed(field, new ChoiceBox(name(field), parent)); };
    m_firstName = edit(Field::FirstName, true);
    m_lastName = edit(Field::LastName, true);
    m_applicant = memo(Field::Applicant);
    m_birthDate = date(Field::BirthDate);
    m_birthDate->setDate(firstBirthDate);
    // A child's birth is looked up about ten years back, not in 1980.
    m_birthDate->setEmptyDate(firstBirthDate, 10);
    m_school = choice(Field::School);
    m_schoolClass = edit(Field::SchoolClass, true);
    m_receivedDate = date(Field::ReceivedDate);
    m_decision = edit(Field::Decision, false);
    m_examReason = edit(Field::ExamReason, false);
    m_number = edit(Field::Number, false);
    // The box can still be filled by the program, as fill() does with the record's number; the
    // clerk just cannot type in it.
    m_number->setReadOnly(!m_numberTyped);
    m_status = choice(Field::Status);
    // These two entries are fixed, unlike the school's, which fill() replaces from the list it is
    // given.
    m_status->replaceItems({QStringLiteral("Poradnia"), QStringLiteral("Archiwum")});
    m_district = memo(Field::District);
    m_attachments = memo(Field::Attachments);
    m_remarks = edit(Field::Remarks, false);
    // Free texts, but the values already used are offered, so that one decision is not spelled three ways.
    m_decisionValues = new TypingCompleter(m_decision);
    m_reasonValues = new TypingCompleter(m_examReason);
    // Has to stay after the last control is made, since the snapshot reads all of them. It makes
    // the new form count as having nothing unsaved.
    markSaved();
}

baza::RecordValues RecordForm::values() const
{
    baza::RecordValues values;
    values.firstName = stored(nameText(m_firstName->text()));
    // Names pass through nameText() on their way to a record, whereas snapshot() takes them
    // exactly as typed.
    values.lastName = stored(nameText(m_lastName->text()));
    values.applicant = stored(m_applicant->storedText());
    values.birthDate = stored(m_birthDate->dateText());
    values.school = choice(m_school);
    values.schoolClass = stored(m_schoolClass->text());
    values.receivedDate = stored(m_receivedDate->dateText());
    values.examReason = stored(m_examReason->text());
    values.decision = stored(m_decision->text());
    values.status = choice(m_status);
    values.district = stored(m_district->storedText());
    values.attachments = stored(m_attachments->storedText());
    values.remarks = stored(m_remarks->text());
    return values;
}

std::string RecordForm::number() const
{
    return stored(m_number->text());
}

// Built from values(), so the names in the key have had the same treatment as the names that are
// saved.
baza::RecordKey RecordForm::key() const
{
    const baza::RecordValues all = values();
    return {cut(all.firstName, Field::FirstName), cut(all.lastName, Field::LastName),
            cut(all.birthDate, Field::BirthDate), cut(all.school, Field::School)};
}

// Works out every check at once, passed or failed, in the order the clerk reads them. The date
// limits are tested just for whole dates, so one date box gives at most one line: an unfinished
// date is reported as incomplete, not also as too early. A date equal to the limit passes, since
// the comparison is strict. The number is checked when the clerk types it, as otherwise an empty
// box could not be corrected here.
QList<RecordForm::Check> RecordForm::checks(const AppState& state) const
{
    return {
        {m_firstName->text().isEmpty(), u"Pole \"imię\" nie może być puste!", Field::FirstName},
        {m_lastName->text().isEmpty(), u"Pole \"nazwisko\" nie może być puste!", Field::LastName},
        {m_applicant->toPlainText().isEmpty(), u"Pole \"wnioskodawca\" nie może być puste!", Field::Applicant},
        {m_school->currentText().isEmpty(), u"Pole \"szkoła\" nie może być puste!", Field::School},
        {m_schoolClass->text().isEmpty(), u"Pole \"klasa\" nie może być puste!", Field::SchoolClass},
        {!m_birthDate->isWhole(), u"Data urodzenia jest niepełna: wpisz dzień, miesiąc i rok!", Field::BirthDate},
        {m_birthDate->isWhole() && m_birthDate->date() < state.minBirthDate, program_texts::wrongBirthDate,
         Field::BirthDate},
        {!m_receivedDate->isWhole(), u"Data wpływu jest niepełna: wpisz dzień, miesiąc i rok!", Field::ReceivedDate},
        {m_receivedDate->isWhole() && m_receivedDate->date() < state.minReceivedDate, program_texts::wrongReceivedDate,
         Field::ReceivedDate},
        {m_numberTyped && m_number->text().isEmpty(), u"Pole \"numer\" nie może być puste!", Field::Number},
        {m_status->currentIndex() < 0, u"Pole \"stan\" nie może być puste!", Field::Status},
    };
}

QStringList RecordForm::failedChecks(const AppState& state) const
{
    QStringList lines;
    for (const Check& check : checks(state))
        if (check.failed)
            lines.append(check.line.toString());
    return lines;
}

// Walks the same list as failedChecks(), so the control returned belongs to the first line shown.
// Null means that no check failed.
QWidget* RecordForm::firstFailed(const AppState& state) const
{
    for (const Check& check : checks(state))
        if (check.failed)
            return control(check.field);
    return nullptr;
}

// Call it before checks(), which asks the boxes whether their dates are whole and compares them
// with the limits.
void RecordForm::settleDates()
{
    m_birthDate->settle();
    m_receivedDate->settle();
}

void RecordForm::setToday(const std::function<QDate()>& today)
{
    m_birthDate->setToday(today);
    m_receivedDate->setToday(today);
}

void RecordForm::clear(const QDate& receivedDate)
{
    // An opening empties the show page twice (the click that starts a double click, then the opening): boxes
    // that are empty already are left alone.
    for (platform::EditBox* box :
         {m_firstName, m_lastName, m_schoolClass, m_decision, m_examReason, m_number, m_remarks})
        if (!box->text().isEmpty())
            box->clear();
    for (platform::MemoBox* memo : {m_applicant, m_district, m_attachments})
        if (!memo->document()->isEmpty())
            memo->clear();
    // No entry is chosen in either drop-down, so an emptied form fails the check of the status
    // until the clerk picks one.
    m_school->setCurrentIndex(-1);
    m_status->setCurrentIndex(-1);
    m_birthDate->setDate(firstBirthDate);
    m_receivedDate->setDate(receivedDate);
    markSaved();
}

// When a stored date raises, markSaved() at the end is not reached, and the form is still compared
// with the snapshot taken before this call.
void RecordForm::fill(const baza::RequestRecord& record, const QStringList& schools)
{
    m_firstName->setStoredText(plain(record.firstName));
    m_lastName->setStoredText(plain(record.lastName));
    m_applicant->setStoredText(plain(record.applicant));
    m_birthDate->setDate(storedDate(baza::fieldText(record.birthDate)));
    // The entries are a copy of the school list: copying the same list again would only cost time.
    if (m_school->items() != schools)
        m_school->replaceItems(schools);
    // Comes after the entries are replaced, because the search runs over them. A school that is no
    // longer in the list leaves nothing chosen, and values() then gives an empty school.
    chooseIgnoringCase(m_school, plain(record.school));
    m_receivedDate->setDate(storedDate(baza::fieldText(record.receivedDate)));
    m_schoolClass->setStoredText(plain(record.schoolClass));
    m_examReason->setStoredText(plain(record.examReason));
    m_number->setStoredText(plain(record.number));
    m_decision->setStoredText(plain(record.decision));
    chooseIgnoringCase(m_status, plain(record.status));
    m_district->setStoredText(plain(record.district));
    m_attachments->setStoredText(plain(record.attachments));
    m_remarks->setStoredText(plain(record.remarks));
    markSaved();
}

// Tells the kinds of control apart by their Qt base class, since the table holds plain widgets.
// Making the form writable again leaves a number that is not typed read-only. A combo box has no
// read-only state of its own for its list, hence the disabling.
void RecordForm::setReadOnly(bool readOnly)
{
    for (QWidget* control : m_controls) {
        if (auto* line = qobject_cast<QLineEdit*>(control))
            line->setReadOnly(readOnly || (line == m_number && !m_numberTyped));
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
            memo->setReadOnly(readOnly);
        else if (auto* date = qobject_cast<QAbstractSpinBox*>(control))
            date->setReadOnly(readOnly);
        else if (auto* choice = qobject_cast<QComboBox*>(control))
            choice->setEnabled(!readOnly);
    }
}

std::vector<std::string> RecordForm::snapshot() const
{
    baza::RecordValues all = values();
    // The boxes as they are: a name's last space is as much typed as any letter.
    all.firstName = stored(m_firstName->text());
    all.lastName = stored(m_lastName->text());
    // The order matters only in that both sides of the comparison use it. The number is added here
    // because values() leaves it out.
    return {all.firstName,   all.lastName,     all.applicant,  all.birthDate, all.school,
            all.schoolClass, all.receivedDate, all.examReason, all.decision,  all.status,
            all.district,    all.attachments,  all.remarks,    number()};
}

void RecordForm::markSaved()
{
    m_saved = snapshot();
}

// Compares contents, not keystrokes: a letter typed and then deleted leaves nothing unsaved.
bool RecordForm::hasUnsavedValues() const
{
    return snapshot() != m_saved;
}

// Fields other than these two have no completer, and a call for one of them does nothing.
void RecordForm::offerUsedValues(Field field, const QStringList& values)
{
    if (field == Field::Decision)
        m_decisionValues->setValues(values);
    else if (field == Field::ExamReason)
        m_reasonValues->setValues(values);
}
