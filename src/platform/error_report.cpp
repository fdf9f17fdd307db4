#include "platform/error_report.h"

#include <stdexcept>

namespace platform {

void reportException(Dialogs& dialogs, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        dialogs.error(QString::fromUtf8(error.what()));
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
