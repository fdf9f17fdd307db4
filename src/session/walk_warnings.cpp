#include "session/walk_warnings.h"

#include <QStringList>
#include <algorithm>

#include "session/storage_texts.h"

namespace session {

QString WalkOutcome::why() const
{
    QString text = QStringLiteral("nie udało się odczytać całej bazy");
    if (!storageText.isEmpty())
        text += QStringLiteral(" (%1)").arg(storageText);
    return text;
}

WalkWarnings::WalkWarnings(baza::StorageNotices& shown, Mode mode)
    : m_shown(shown)
    , m_mode(mode)
{
}

void WalkWarnings::note(const baza::Note& note)
{
    m_notes.push_back(note);
    if (m_mode == Mode::Show)
        m_shown.note(note);
}

baza::StoreContext WalkWarnings::watching(const baza::StoreContext& store)
{
    return {store.path, *this, store.faults, store.locking, store.lockTimeoutMs, store.wait, store.mirror};
}

WalkOutcome WalkWarnings::outcome(baza::Walked walked) const
{
    WalkOutcome result;
    // A note means the clerk was told of something off, also when the walk read every record (a journal that did
    // not fit was set aside): such a walk is not taken for the whole file either.
    if (walked == baza::Walked::Whole && m_notes.empty())
        return result;
    if (walked == baza::Walked::Cancelled) {
        result.read = WalkOutcome::Read::Nothing;
        result.cancelled = true;
        return result;
    }
    // Nothing read because another PC held the file, or a change cut short could not be completed first; a walk
    // that read nothing for another reason (the file gone or not to be opened) is told as one that read part.
    const bool busy = std::any_of(m_notes.begin(), m_notes.end(), [](const baza::Note& note) {
        return note.problem == baza::Problem::Busy || note.problem == baza::Problem::BeingChanged ||
               note.problem == baza::Problem::UnfinishedChange;
    });
    result.read = walked == baza::Walked::Nothing && busy ? WalkOutcome::Read::Nothing : WalkOutcome::Read::Part;
    QStringList texts;
    for (const baza::Note& note : m_notes)
        texts.append(storage_texts::wording(note).trimmed());
    result.storageText = texts.join(QLatin1Char(' '));
    return result;
}

} // namespace session
