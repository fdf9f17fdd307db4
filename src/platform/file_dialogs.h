// Asking for the name of a file to write, in Qt's file dialog (the desktop's own where it has one).
#pragma once

#include <QString>

class QWidget;

namespace platform {

// Returns the chosen path with suffix added when the name has none, or an empty text when the user cancelled.
// Replacing an existing file is asked about by the dialog itself.
QString askSavePath(QWidget* parent, const QString& caption, const QString& suggestedName, const QString& filter,
                    const QString& suffix);

} // namespace platform
