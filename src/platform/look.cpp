/*
 * Sets the application font to 8 points, keeping its other properties.
 */
#include "platform/look.h"

#include <QApplication>
#include <QFont>

namespace platform {

void applyProgramLook(QApplication& app)
{
    QFont font = app.font();
    font.setPointSize(8);
    app.setFont(font);
}

} // namespace platform
