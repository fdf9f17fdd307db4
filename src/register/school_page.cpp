/*
 * Lets the clerk add, rename, remove and clear the schools that the context holds. The four
 * editing methods run inside reportErrors, stop without a session or when the session refuses, and
 * hand a small function to applyChange, which has the session run it on the list; false from that
 * function means that nothing is to be saved. The visible list is not edited by them: showSchools
 * fills it again from the names. Between choosing and changing, m_selectedSchool keeps the chosen
 * name, and an enabled change box is the sign that a school is chosen.
 */
#include "register/school_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QSignalBlocker>
#include <algorithm>

#include "platform/access.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "platform/text_codec.h"
#include "register/busy_guard.h"
#include "register/filter_hint.h"
#include "register/page_context.h"
#include "session/app_state.h"
#include "session/field_presentation.h"
#include "session/school_names.h"
#include "storage/school_list.h"
#include "session/program_texts.h"

// The change box is a child of the list box, so hiding or disabling the list box takes it along.
// The buttons that need a name or a choice start disabled and are opened by the text and selection
// handlers. These are connected last, so building the page does not set them off.
SchoolPage::SchoolPage(PageContext& context)
    : m_context(context)
{
    setObjectName(QStringLiteral("TabSheet2"));

    auto* newGroup = new QGroupBox(QStringLiteral("Nowa szkoła"), this);
    newGroup->setObjectName(QStringLiteral("GroupBox2"));
    m_newName = new platform::EditBox(QStringLiteral("Edit7"), session::schoolNameLength, false, newGroup);
    m_add = new QPushButton(QStringLiteral("Dod&aj"), newGroup);
    m_add->setObjectName(QStringLiteral("BitBtn1"));
    m_add->setEnabled(false);
    auto* newLayout = new QHBoxLayout(newGroup);
    auto* newCaption = new QLabel(QStringLiteral("Nazwa placówki : "), newGroup);
    newCaption->setBuddy(m_newName);
    newLayout->addWidget(newCaption);
    newLayout->addWidget(m_newName, 1);
    newLayout->addWidget(m_add);

    auto* listGroup = new QGroupBox(QStringLiteral("Lista szkół"), this);
    listGroup->setObjectName(QStringLiteral("GroupBox3"));
    m_list = new QListWidget(listGroup);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(listGroup->title());

    auto* changeGroup = new QGroupBox(QStringLiteral("Zmień wpis"), listGroup);
    changeGroup->setObjectName(QStringLiteral("GroupBox4"));
    m_changeName = new platform::EditBox(QStringLiteral("Edit8"), session::schoolNameLength, false, changeGroup);
    m_changeName->setEnabled(false);
    m_change = new QPushButton(QStringLiteral("Zm&ień"), changeGroup);
    m_change->setObjectName(QStringLiteral("Button7"));
    m_change->setEnabled(false);
    auto* changeLayout = new QVBoxLayout(changeGroup);
    auto* changeCaption = new QLabel(QStringLiteral("Szkoła"), changeGroup);
    changeCaption->setBuddy(m_changeName);
    changeLayout->addWidget(changeCaption);
    changeLayout->addWidget(m_changeName);
    changeLayout->addWidget(m_change);

    m_remove = new QPushButton(QStringLiteral("Usuń s&zkołę"), listGroup);
    m_remove->setObjectName(QStringLiteral("Button8"));
    m_remove->setEnabled(false);
    m_clear = new QPushButton(QStringLiteral("W&yczyść listę"), listGroup);
    m_clear->setObjectName(QStringLiteral("Button9"));
    // Red while it may be pressed; disabled (a database that may only be read), it looks disabled.
    m_clear->setStyleSheet(QStringLiteral("QPushButton { font-weight: bold; } QPushButton:enabled { color: red; }"));

    auto* side = new QVBoxLayout;
    side->addWidget(changeGroup);
    side->addWidget(m_remove);
    side->addStretch(1);
    side->addWidget(m_clear);
    auto* listLayout = new QHBoxLayout(listGroup);
    listLayout->addWidget(m_list, 1);
    listLayout->addLayout(side);

    m_refusal = makeRefusalLine(QStringLiteral("ReadOnlyLine2"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_refusal);
    layout->addWidget(newGroup);
    layout->addWidget(listGroup, 1);

    bindLimitHint(m_newName);
    bindLimitHint(m_changeName);
    connect(m_newName, &QLineEdit::textChanged, this, &SchoolPage::newNameEdited);
    // Enter in a name box presses its button while the button may be pressed.
    connect(m_newName, &QLineEdit::returnPressed, this, [this] {
        if (m_add->isEnabled())
            addSchool();
    });
    connect(m_add, &QPushButton::clicked, this, &SchoolPage::addSchool);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &SchoolPage::schoolChosen);
    connect(m_changeName, &QLineEdit::textChanged, this, &SchoolPage::changedNameEdited);
    connect(m_changeName, &QLineEdit::returnPressed, this, [this] {
        if (m_change->isEnabled())
            changeSchool();
    });
    connect(m_change, &QPushButton::clicked, this, &SchoolPage::changeSchool);
    connect(m_remove, &QPushButton::clicked, this, &SchoolPage::removeSchool);
    connect(m_clear, &QPushButton::clicked, this, &SchoolPage::clearSchools);
    // The window connects the names' changed signal only after this page exists, so names that are
    // already there have to be fetched once here.
    showSchools();
}

// The school list is read when the page is first needed and not at start. While the names still
// count as unread, each showing of the page tries again.
void SchoolPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (schools().isUnread())
        platform::reportErrors(m_context.dialogs(), [this] { m_context.readSchoolList(); });
}

// Changes of the list made by the program never count as the user's choice of a name.
void SchoolPage::showSchools()
{
    // The names may have moved, so the choice is restored by text and not by row. Blocked signals
    // keep schoolChosen from running, which would overwrite a name half typed in the change box.
    // If the chosen name is gone, nothing is selected, but the change box keeps its text.
    const QSignalBlocker quiet(m_list);
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // Copied before clear(), which deletes the items that the selection points to.
    const QString chosen = selected.isEmpty() ? QString() : selected.first()->text();
    m_list->clear();
    m_list->addItems(schools().names());
    if (selected.isEmpty())
        return;
    const QList<QListWidgetItem*> same = m_list->findItems(chosen, Qt::MatchExactly);
    if (!same.isEmpty())
        same.first()->setSelected(true);
}

namespace {

const QString goneElsewhere =
    QStringLiteral("Tej szkoły nie ma już na liście: zmieniono ją lub usunięto na innym stanowisku.");

QString alreadyListed(const QString& name)
{
    return program_texts::schoolListed.toString().arg(name);
}

// An application keeps this many characters of its school's name.
constexpr qsizetype keptOfName = session::schoolNameLength;

// Two names of the list that an application would keep as one.
QString sameWhenCut(const QString& meant, const QString& listed, bool adding)
{
    // The three names are put in by a single arg call, so a name that itself contains something
    // like "%3" is not taken for a placeholder. With a limit of 5, for example, "abcdef" and
    // "abcdeg" would both be kept as "abcde", and the message names all three.
    return (adding ? QStringLiteral("Szkoła nie została dodana.") : QStringLiteral("Nazwa nie została zmieniona.")) +
           QStringLiteral(" Wniosek zapisuje tylko %1 znaków nazwy szkoły, a \"%2\" skrócona do %1 znaków to "
                          "\"%3\", tak samo jak szkoła \"%4\" z listy: we wnioskach byłyby jedną szkołą. Wpisz "
                          "krótszą nazwę, np. ze skrótem \"SP\".")
               .arg(keptOfName)
               .arg(meant, meant.left(keptOfName), listed);
}

} // namespace

// Needs an open session, which each caller has tested before. The function passed in returns true
// to have the list saved and false to leave it. Its findings reach the caller only through
// captured variables, since just the outcome is returned.
baza::SchoolChangeOutcome SchoolPage::applyChange(const std::function<bool(SchoolNames&)>& change)
{
    // The change is made to the list as the file holds it now, so what other PCs changed meanwhile stays.
    session::SchoolsChanged result;
    {
        // The busy window is gone before a note of the save is shown.
        BusyGuard busy(m_context);
        result = m_context.session()->changeSchools(change);
    }
    m_context.showOutcome(result);
    // endProgram does not keep this method from returning, so callers still get Failed and must
    // not take it for a saved change. The clerk has been told by then, so they add no message of
    // their own.
    if (result.outcome == baza::SchoolChangeOutcome::Failed) {
        m_context.dialogs().information(program_texts::schoolListNotSaved.toString());
        m_context.endProgram();
    }
    return result.outcome;
}

// Also called after an attempt to add and after a change of access, to work out the button's state
// anew from the text.
void SchoolPage::newNameEdited()
{
    m_add->setEnabled(writable() && !m_newName->text().isEmpty());
}

// True without a session, so before a login only the text decides about the add button. The
// editing methods test for the session themselves.
bool SchoolPage::writable() const
{
    const session::RegisterSession* session = m_context.session();
    return !session || session->mayChangeSchools() == session::Refusal::None;
}

void SchoolPage::showAccess()
{
    const session::RegisterSession* session = m_context.session();
    // Without a session no refusal is shown.
    showRefusal(m_refusal, session ? session->mayChangeSchools() : session::Refusal::None);
    newNameEdited();
    changedNameEdited();
    // A school is chosen to be changed or removed while its change box is enabled.
    m_remove->setEnabled(writable() && m_changeName->isEnabled());
    m_clear->setEnabled(writable());
}

void SchoolPage::focusList()
{
    m_list->setFocus(Qt::OtherFocusReason);
}

// Works with two texts: name is what the box holds within its limit, meant is what was typed or
// pasted before the cut. The comparison with the list uses meant, so that a cut is noticed, while
// name is what gets saved.
void SchoolPage::addSchool()
{
    platform::reportErrors(m_context.dialogs(), [this] {
        if (!m_context.session() || m_context.refused(m_context.session()->mayChangeSchools()))
            return;
        m_add->setEnabled(false);
        const QString name = m_newName->text();
        // The name as typed or pasted, before the box cut it to its limit.
        const QString meant = m_newName->intendedText();
        bool listed = schools().indexOf(meant) >= 0;
        // An exact match goes first: a name already on the list gets the plain message below, and
        // the longer one about cutting is kept for a different name that would end up the same.
        if (const int same = schools().indexOfSameWhenCut(meant, keptOfName); !listed && same >= 0) {
            m_context.dialogs().information(sameWhenCut(meant, schools().names()[same], true));
            newNameEdited();
            return;
        }
        if (!listed) {
            const baza::SchoolChangeOutcome outcome = applyChange([&](SchoolNames& list) {
                // Another PC may have added it meanwhile.
                if (list.indexOf(name) >= 0)
                    return false;
                list.insert(name);
                return true;
            });
            // The function above returns false only for a name found in the file, so a change that
            // was not applied is reported like a name already listed here.
            listed = outcome == baza::SchoolChangeOutcome::NotApplied;
            // The box is emptied only after a save; otherwise the typed name stays there to be
            // corrected.
            if (outcome == baza::SchoolChangeOutcome::Saved)
                m_newName->clear();
        }
        if (listed)
            m_context.dialogs().information(alreadyListed(name));
        newNameEdited();
    });
}

void SchoolPage::schoolChosen()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // Also reached when a selection is taken away; the box and the earlier choice then stay as
    // they are.
    if (selected.isEmpty())
        return;
    // The box's limit is for typing: a longer name read from the file must show whole, or it would pass for a
    // new name and a change would cut it.
    m_changeName->setMaxLength(
        std::max<int>(session::schoolNameLength, static_cast<int>(selected.first()->text().size())));
    // After the limit was raised, or the box would cut the longer name. As the text is now a
    // listed name, the change button stays disabled until it is edited.
    m_changeName->setStoredText(selected.first()->text());
    // Kept in stored form and turned back with fromStored where it is used. changeSchool relies on
    // this copy and not on the list's selection, which a refill may have dropped.
    m_selectedSchool = platform::toStored(selected.first()->text());
    m_remove->setEnabled(writable());
    m_changeName->setEnabled(true);
}

// A name that is already listed cannot be the new one. With "SP 1" and "SP 2" listed and "SP 1"
// chosen, the button is closed for both of these texts and opens at "SP 12".
void SchoolPage::changedNameEdited()
{
    const QString name = m_changeName->text();
    m_change->setEnabled(writable() && m_changeName->isEnabled() && !name.isEmpty() && schools().indexOf(name) < 0);
}

void SchoolPage::changeSchool()
{
    platform::reportErrors(m_context.dialogs(), [this] {
        if (!m_context.session() || m_context.refused(m_context.session()->mayChangeSchools()))
            return;
        const QString name = m_changeName->text();
        // The button is normally disabled for such a name, but the list may have been refreshed
        // since the text was last edited.
        if (schools().indexOf(name) >= 0)
            return;
        // Said before the question: a name that an application would keep as another school's is no name to save.
        const QString meant = m_changeName->intendedText();
        // The old name's place is passed to the search so that the school's own entry can be told
        // from another's. It is negative when the name is no longer listed.
        const int renamed = schools().indexOf(platform::fromStored(m_selectedSchool));
        if (const int same = schools().indexOfSameWhenCut(meant, keptOfName, renamed); same >= 0) {
            m_context.dialogs().information(sameWhenCut(meant, schools().names()[same], false));
            return;
        }
        if (!m_context.dialogs().question(program_texts::renameSchoolQuestion.toString()))
            return;
        const QString old = platform::fromStored(m_selectedSchool);
        // A name that this page no longer listed is simply added; one that only the file lost went elsewhere.
        const bool listedHere = schools().indexOf(old) >= 0;
        bool taken = false;
        bool gone = false;
        // Checks the list anew, as another PC may have saved since the page was filled. Renaming
        // "SP 1" to "SP 2" sets taken if "SP 2" has been added there, and gone if "SP 1" has been
        // removed. Both flags live outside the function because the message below depends on which
        // one stopped the change.
        const baza::SchoolChangeOutcome outcome = applyChange([&](SchoolNames& list) {
            taken = list.indexOf(name) >= 0;
            const int at = list.indexOf(old);
            gone = listedHere && at < 0;
            if (taken || gone)
                return false;
            list.replace(at, name);
            return true;
        });
        {
            const QSignalBlocker quiet(m_list);
            m_list->clearSelection();
        }
        // Before the box and the buttons are disabled, which would hand the keyboard on down the page.
        focusList();
        m_change->setEnabled(false);
        // If both flags are set, the clerk hears that the name is already listed. The choice is
        // dropped either way, as it no longer fits the list.
        if (outcome == baza::SchoolChangeOutcome::NotApplied) {
            m_context.dialogs().information(taken ? alreadyListed(name) : goneElsewhere);
            forgetSelection();
            return;
        }
        if (outcome != baza::SchoolChangeOutcome::Saved)
            return;
        // The box keeps the new name but is closed, so no school counts as chosen until one is
        // selected again.
        m_remove->setEnabled(false);
        m_changeName->setEnabled(false);
    });
}

// Also takes back the limit that schoolChosen may have raised for a long name. The selection in
// the list is not touched; callers clear it themselves.
void SchoolPage::forgetSelection()
{
    m_remove->setEnabled(false);
    m_changeName->clear();
    m_changeName->setMaxLength(session::schoolNameLength);
    m_changeName->setEnabled(false);
    m_change->setEnabled(false);
}

void SchoolPage::removeSchool()
{
    platform::reportErrors(m_context.dialogs(), [this] {
        if (!m_context.session() || m_context.refused(m_context.session()->mayChangeSchools()))
            return;
        if (!m_context.dialogs().question(program_texts::removeSchoolQuestion.toString()))
            return;
        // Read after the question was answered and copied as text, because a refill during the
        // change deletes the items. The name stays null without a selection, which the function
        // below tells apart from a real one.
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        const QString name = selected.isEmpty() ? QString() : selected.first()->text();
        bool gone = false;
        // Looks the name up in the list it is given and does not use the row shown here: a school
        // in row 2 of this page may stand in row 3 once another PC has added one before it.
        const baza::SchoolChangeOutcome outcome = applyChange([&](SchoolNames& list) {
            if (name.isNull())
                return true; // nothing selected: the list is saved as it is
            const int at = list.indexOf(name);
            gone = at < 0;
            list.removeAt(at);
            return !gone;
        });
        {
            const QSignalBlocker quiet(m_list);
            m_list->clearSelection();
        }
        if (outcome == baza::SchoolChangeOutcome::NotApplied && gone)
            m_context.dialogs().information(goneElsewhere);
        // Whether the school was removed now or was gone already, the choice is over. After a
        // failure applyChange has already called for the program's end.
        if (outcome == baza::SchoolChangeOutcome::Saved || outcome == baza::SchoolChangeOutcome::NotApplied) {
            focusList();
            forgetSelection();
        }
    });
}

void SchoolPage::clearSchools()
{
    platform::reportErrors(m_context.dialogs(), [this] {
        if (!m_context.session() || m_context.refused(m_context.session()->mayChangeSchools()))
            return;
        if (!m_context.dialogs().question(QStringLiteral("Chcesz wyczyścić listę szkół?")))
            return;
        // Returns true in any case, so an already empty list is saved too. Names that another PC
        // has added since this page was filled are cleared with the rest.
        applyChange([](SchoolNames& list) {
            list.clear();
            return true;
        });
    });
}
