// Storage's warnings during a walk of the database, noted, so that whatever the walk fed can tell whether every
// record was read and say why not. They are shown as they come, or kept for the one warning of the caller's.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "storage/record_store.h"

namespace session {

// How far a walk of the database got.
struct WalkOutcome
{
    // Nothing: another PC held the file past the lock's wait, so the walk never started.
    enum class Read { Whole, Part, Nothing };

    Read read = Read::Whole;
    // What storage said about it, its warnings in one text; empty for a whole walk.
    QString storageText;

    // Nothing was read because the clerk stopped the wait for another PC ("Anuluj"): nothing more is to be said.
    bool cancelled = false;

    bool whole() const { return read == Read::Whole; }
    // "nie udało się odczytać całej bazy", with storage's words in brackets when it had any.
    QString why() const;
};

// Also stands between the walk and the wait for another PC, to know when the clerk stopped it.
class WalkWarnings : public baza::StorageNotices, private baza::LockWait
{
public:
    enum class Mode { Show, Keep };

    // The busy window is always shown through shown; the warnings only in Show mode.
    WalkWarnings(baza::StorageNotices& shown, Mode mode);

    void warning(const std::string& text) override;
    void showBusy() override;
    void hideBusy() override;

    // The store with these notices in place of its own (and its wait passed through).
    baza::StoreContext watching(const baza::StoreContext& store);
    // walked is what the walk returned: false when the file was busy or an error was raised.
    WalkOutcome outcome(bool walked) const;

private:
    bool keepWaiting(const std::string& path, std::chrono::milliseconds waited) override;
    void waitEnded() override;

    baza::StorageNotices& m_shown;
    Mode m_mode;
    std::vector<std::string> m_texts;
    baza::LockWait* m_wait = nullptr;
    bool m_cancelled = false;
};

} // namespace session
