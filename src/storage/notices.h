// What storage has to say about an operation: what went wrong, as data. Storage never words anything for the clerk
// nor waits for anyone; the windows word the notes and show them (session/storage_texts.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace baza {

// Why a file step failed.
struct Cause
{
    enum class Kind {
        None,          // no step failed, or its cause is not known
        System,        // the system refused the step: error and its own text
        PastEnd,       // a read found the file shorter than it should be
        NotRegularFile // the name holds a folder, a FIFO, a device
    };

    Kind kind = Kind::None;
    // The errno of the failed step (as the file last had it, also for PastEnd).
    int error = 0;
    // The system's own words for it (strerror), or plain English for the kinds the system has no words for.
    std::string systemText;
    // Set when the step that failed was the checked close of this file: the cause is that file's error.
    std::string closedFile;

    bool known() const { return kind != Kind::None; }
    // A failure of the system with error (its text from strerror).
    static Cause of(int error);

    friend bool operator==(const Cause&, const Cause&) = default;
};

enum class Problem {
    ReadWrite,          // a read or a write failed; with the cause when it is known
    Write,              // a walk that checks before a write could not read every record
    Full,               // the database holds as many applications as it can
    Busy,               // another PC held the database past the wait
    ReadOnly,           // the database may not be written here
    Missing,            // the database file (path) is gone from its folder
    BeingChanged,       // another PC's change was cut short again while this one waited to read
    UnfinishedChange,   // a journal left by a crash could not be completed now (cause)
    ChangePending,      // a change failed and could not be taken back: it waits in the journal (cause)
    JournalSetAside,    // a journal that does not fit its database was moved aside to path
    JournalNotUsable,   // something that is no journal stands at the journal's path
    NumberNotSaved,     // the application is stored, the header's last number is not (cause)
    CloseFailed,        // the application is stored, the close of the database failed (cause)
    SchoolsBusy,        // another PC held the school list past the wait
    SchoolListTooLarge, // the school list file at path has size bytes, far too many for one
    FileFailed,         // a checked file step failed (cause, with the file in closedFile)
    HeaderUnreadable,   // the header of the database at path could not be read (cause)
    HeaderBusy          // the header of the database at path could not be read: another PC held it
};

struct Note
{
    Note() = default;
    Note(Problem problem, Cause cause = {}, std::string path = {}, std::uint64_t size = 0)
        : problem(problem)
        , cause(std::move(cause))
        , path(std::move(path))
        , size(size)
    {
    }

    Problem problem = Problem::ReadWrite;
    Cause cause;
    // The file the note is about, where its problem names one.
    std::string path;
    // The file's size in bytes, where its problem names it.
    std::uint64_t size = 0;

    friend bool operator==(const Note&, const Note&) = default;
};

// Where storage's notes go. The windows word and show them; the tests record them.
class StorageNotices
{
public:
    virtual ~StorageNotices() = default;
    virtual void note(const Note& note) = 0;
};

// Keeps an operation's notes until its files are closed: a box that waits for the clerk's OK must never hold a lock
// that the other PCs wait for.
class DeferredNotices final : public StorageNotices
{
public:
    explicit DeferredNotices(StorageNotices& shown)
        : m_shown(shown)
    {
    }
    void note(const Note& note) override { m_notes.push_back(note); }
    // Passes the kept notes on in the order they came.
    void deliver()
    {
        std::vector<Note> notes = std::exchange(m_notes, {});
        for (const Note& note : notes)
            m_shown.note(note);
    }

private:
    StorageNotices& m_shown;
    std::vector<Note> m_notes;
};

// Runs body with notices that keep their notes, and passes them on when body has returned or raised, when every
// file it opened is closed.
template <typename Body> auto warningsAfterClose(StorageNotices& shown, Body&& body)
{
    DeferredNotices deferred(shown);
    try {
        auto result = body(static_cast<StorageNotices&>(deferred));
        deferred.deliver();
        return result;
    } catch (...) {
        deferred.deliver();
        throw;
    }
}

} // namespace baza
