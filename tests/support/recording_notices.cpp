/*
 * Writes problems, causes and notes as readable text for failed checks, a note's text being built
 * from those of its problem and its cause. The PrintTo overloads stand in the namespace of their
 * types, because gtest finds them by argument-dependent lookup.
 */
#include "support/recording_notices.h"

namespace baza {

void PrintTo(Problem problem, std::ostream* out)
{
    // Indexed by the enumerator's value, so the order here has to follow the order of Problem; a
    // value added in the middle there needs its name at the same place here.
    static const char* const names[] = {"ReadWrite",
                                        "Write",
                                        "Full",
                                        "Busy",
                                        "ReadOnly",
                                        "Missing",
                                        "BeingChanged",
                                        "UnfinishedChange",
                                        "ChangePending",
                                        "JournalSetAside",
                                        "JournalNotUsable",
                                        "NumberNotSaved",
                                        "CloseFailed",
                                        "SchoolsBusy",
                                        "SchoolListTooLarge",
                                        "FileFailed",
                                        "HeaderUnreadable",
                                        "HeaderBusy"};
    // Values 0 to 17 have a name; 18 and above print "Problem?" and do not read past the table.
    const auto index = static_cast<std::size_t>(problem);
    *out << (index < std::size(names) ? names[index] : "Problem?");
}

void PrintTo(const Cause& cause, std::ostream* out)
{
    *out << "cause " << static_cast<int>(cause.kind) << " errno " << cause.error << " \"" << cause.systemText << "\"";
    if (!cause.closedFile.empty())
        *out << " closing " << cause.closedFile;
}

void PrintTo(const Note& note, std::ostream* out)
{
    PrintTo(note.problem, out);
    *out << "{";
    PrintTo(note.cause, out);
    // An empty path and a zero size are left out: a Busy note with the path a.dbx and size 0 ends
    // in ", path a.dbx}".
    if (!note.path.empty())
        *out << ", path " << note.path;
    if (note.size != 0)
        *out << ", size " << note.size;
    *out << "}";
}

} // namespace baza

namespace testing_support {

std::vector<baza::Problem> RecordingNotices::problems() const
{
    std::vector<baza::Problem> result;
    for (const baza::Note& note : notes)
        result.push_back(note.problem);
    return result;
}

} // namespace testing_support
