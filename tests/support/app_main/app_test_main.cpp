// Window tests need one QApplication for the whole run, offscreen, in the Polish locale unless KORVEL_TEST_LOCALE
// names another (the test command runs them once more in en_US, whose short dates have two-digit years).
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "platform/look.h"
#include "session/storage_texts.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own file dialogs, which tests can answer; a desktop's native one is another process.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    const QByteArray locale = qgetenv("KORVEL_TEST_LOCALE");
    QLocale::setDefault(locale.isEmpty() ? QLocale(QLocale::Polish, QLocale::Poland)
                                         : QLocale(QString::fromLatin1(locale)));
    QApplication app(argc, argv);
    platform::applyProgramLook(app);
    // As Program does at start: storage's errors are shown in the clerk's words.
    storage_texts::installExceptionWording();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
