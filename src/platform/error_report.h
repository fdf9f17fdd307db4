// The general error report: a failure raised in a handler is shown in an error box and the program goes on.
#pragma once

#include <exception>
#include <functional>

#include "platform/dialogs.h"

namespace platform {

// Runs body; any exception it raises ends it and is shown with its own text. Returns false after a failure.
bool reportErrors(Dialogs& dialogs, const std::function<void()>& body);

// Shows what an exception that no handler caught says.
void reportException(Dialogs& dialogs, std::exception_ptr failure);

} // namespace platform
