// Storage's notes during a walk of the database, kept, so that whatever the walk fed can tell whether every record
// was read and say why not. They are shown as they come, or kept for the one warning of the caller's.
#pragma once

#include <QString>
#include <vector>

#include "storage/record_store.h"

namespace session {

// How far a walk of the database got.
struct WalkOutcome
{
    // Nothing: another PC held the file past the lock's wait, so the walk never started.
    enum class Read { Whole, Part, Nothing };

    Read read = Read::Whole;
    // What storage said about it, its notes in one text; empty for a whole walk.
    QString storageText;

    // Nothing was read because the clerk stopped the wait for another PC ("Anuluj"): nothing more is to be said.
    bool cancelled = false;

    bool whole() const { return read == Read::Whole; }
    // "nie udało się odczytać całej bazy", with storage's words in brackets when it had any.
    QString why() const;
};

class WalkWarnings : public baza::StorageNotices
{
public:
    enum class Mode { Show, Keep };

    // The notes are passed on to shown in Show mode only.
    WalkWarnings(baza::StorageNotices& shown, Mode mode);

    void note(const baza::Note& note) override;

    // The store with these notices in place of its own.
    baza::StoreContext watching(const baza::StoreContext& store);
    // walked is what the walk returned.
    WalkOutcome outcome(baza::Walked walked) const;

private:
    baza::StorageNotices& m_shown;
    Mode m_mode;
    std::vector<baza::Note> m_notes;
};

} // namespace session
