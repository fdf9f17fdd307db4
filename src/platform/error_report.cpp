/*
 * Turns an exception of whatever type into one error box: reportErrors catches what body throws
 * and hands it to reportException, which rethrows it to tell a std::exception from the rest.
 */
#include "platform/error_report.h"

#include <stdexcept>

namespace platform {

namespace {
ExceptionWording exceptionWording = nullptr;
} // namespace

void setExceptionWording(ExceptionWording wording)
{
    exceptionWording = wording;
}

void reportException(Dialogs& dialogs, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        // Without a wording function, or when it returns nothing, what() is shown, read as UTF-8.
        std::optional<QString> worded = exceptionWording ? exceptionWording(error) : std::nullopt;
        dialogs.error(worded ? *worded : QString::fromUtf8(error.what()));
    } catch (...) {
        dialogs.error(QStringLiteral("Wystąpił nieznany błąd."));
    }
}

bool reportErrors(Dialogs& dialogs, const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (...) {
        reportException(dialogs, std::current_exception());
        return false;
    }
}

} // namespace platform
