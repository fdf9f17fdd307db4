// Storage's warnings during a walk of the database, noted, so that whatever the walk fed can tell whether every
// record was read and say why not. They are shown as they come, or kept for the one warning of the caller's.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "storage/record_store.h"

namespace report {

// How far a walk of the database got.
struct WalkOutcome
{
    // Nothing: another PC held the file past the lock's wait, so the walk never started.
    enum class Read { Whole, Part, Nothing };

    Read read = Read::Whole;
    // What storage said about it, its warnings in one text; empty for a whole walk.
    QString storageText;

    bool whole() const { return read == Read::Whole; }
    // "nie udało się odczytać całej bazy", with storage's words in brackets when it had any.
    QString why() const;
};

class WalkWarnings : public baza::StorageNotices
{
public:
    enum class Mode { Show, Keep };

    // The busy window is always shown through shown; the warnings only in Show mode.
    WalkWarnings(baza::StorageNotices& shown, Mode mode);

    void warning(const std::string& text) override;
    void showBusy() override;
    void hideBusy() override;

    // The store with these notices in place of its own.
    baza::StoreContext watching(const baza::StoreContext& store);
    // walked is what the walk returned: false when the file was busy or an error was raised.
    WalkOutcome outcome(bool walked) const;

private:
    baza::StorageNotices& m_shown;
    Mode m_mode;
    std::vector<std::string> m_texts;
};

} // namespace report
