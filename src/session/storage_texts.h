// What storage's notes and causes say to the clerk: the one place where they are put into words.
#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "storage/notices.h"

namespace storage_texts {

// "Baza jest tylko do odczytu: ...", also for the windows' own refusal of a save in a read-only database.
QString readOnly();

// The whole text of the warning that a note shows.
QString wording(const baza::Note& note);

// Why a step failed, in words for the clerk ("Brak miejsca na dysku."); the system's own text where there are no
// plainer ones.
QString causeText(const baza::Cause& cause);

// The same for a failure that is known only by its errno and the system's text.
QString causeText(int error, const std::string& systemText = {});

// The text of storage's exceptions (IoError); nothing for any other. Installed as platform's wording of
// exceptions at start.
std::optional<QString> exceptionText(const std::exception& error);

// Makes platform::reportException word storage's exceptions with exceptionText.
void installExceptionWording();

} // namespace storage_texts
