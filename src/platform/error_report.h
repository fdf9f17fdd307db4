// The general error report: a failure raised in a handler is shown in an error box and the program goes on.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>

#include "platform/dialogs.h"

namespace platform {

// The clerk's words for an exception, or nothing to show its own what() text.
using ExceptionWording = std::optional<QString> (*)(const std::exception& error);

// How the program words the exceptions of its parts that have no words of their own (storage's); set once at start.
void setExceptionWording(ExceptionWording wording);

// Runs body; any exception it raises ends it and is shown with its text. Returns false after a failure.
bool reportErrors(Dialogs& dialogs, const std::function<void()>& body);

// Shows what an exception that no handler caught says.
void reportException(Dialogs& dialogs, std::exception_ptr failure);

} // namespace platform
