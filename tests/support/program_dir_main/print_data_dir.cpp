// Prints the data folder that the program finds from where it runs, as the entry works it out; the program
// folder tests copy this into folders with unusual names.
#include <QCoreApplication>
#include <iostream>

#include "session/app_state.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    AppState state;
    state.programDir = programDirOf(runningExecutablePath());
    std::cout << state.dataDir();
    return 0;
}
