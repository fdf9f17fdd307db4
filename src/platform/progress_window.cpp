/*
 * Builds the dialog and hands it to the caller, who must release it before the parent goes, since
 * a Qt parent deletes its children too.
 */
#include "platform/progress_window.h"

namespace platform {

std::unique_ptr<QProgressDialog> makeProgressWindow(QWidget* parent, const QString& objectName, const QString& title,
                                                    const QString& label, const QString& cancelText, int maximum)
{
    auto window = std::make_unique<QProgressDialog>(label, cancelText, 0, maximum, parent);
    window->setObjectName(objectName);
    window->setWindowTitle(title);
    window->setWindowModality(Qt::ApplicationModal);
    window->setMinimumDuration(0);
    // At the maximum Qt would reset the dialog, and a reset with auto close on hides it.
    window->setAutoClose(false);
    window->setAutoReset(false);
    return window;
}

} // namespace platform
