// Typing any Unicode text as key events; QTest::keyClicks only knows ASCII keys.
#pragma once

#include <QString>

class QWidget;

namespace testing_support {

void typeText(QWidget* widget, const QString& text);

} // namespace testing_support
