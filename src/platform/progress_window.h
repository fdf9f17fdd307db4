// The program's progress windows (printing, the day's copy, a wait for another PC): modal over the whole program,
// shown at once, and gone only when the caller lets them go, not when the value reaches the end.
#pragma once

#include <QProgressDialog>
#include <QString>
#include <memory>

namespace platform {

// maximum 0 shows a moving bar; an empty cancelText shows no button.
std::unique_ptr<QProgressDialog> makeProgressWindow(QWidget* parent, const QString& objectName, const QString& title,
                                                    const QString& label, const QString& cancelText, int maximum);

} // namespace platform
