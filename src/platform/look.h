// The program's look: a compact font, so the fixed-size windows hold their controls as designed.
#pragma once

class QApplication;

namespace platform {

void applyProgramLook(QApplication& app);

} // namespace platform
