#include <QApplication>
#include <cstdio>

#include "startup/app_state.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    AppState state;
    state.programDir = programDirOf(QCoreApplication::applicationFilePath().toStdString());
    std::printf("Korvel: program folder %s\n", state.programDir.c_str());
    return 0;
}
