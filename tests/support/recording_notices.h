// Storage notices that keep every note, in order, for the tests to check.
#pragma once

#include <ostream>
#include <vector>

#include "storage/notices.h"

namespace baza {
// How gtest shows a note or a problem that a check did not expect.
void PrintTo(Problem problem, std::ostream* out);
void PrintTo(const Cause& cause, std::ostream* out);
void PrintTo(const Note& note, std::ostream* out);
} // namespace baza

namespace testing_support {

class RecordingNotices : public baza::StorageNotices
{
public:
    void note(const baza::Note& note) override { notes.push_back(note); }

    // The problems of the notes, in order.
    std::vector<baza::Problem> problems() const;

    std::vector<baza::Note> notes;
};

} // namespace testing_support
