/*
 * Sends ASCII characters as ordinary key clicks and others, such as U+0142, as a press and release
 * of an unknown key carrying the character as text.
 */
#include "support/typing.h"

#include <QTest>

namespace testing_support {

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace testing_support
