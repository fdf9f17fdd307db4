// Window tests need one QApplication for the whole run, offscreen, in the Polish locale.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "platform/look.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QApplication app(argc, argv);
    platform::applyProgramLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
