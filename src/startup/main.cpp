#include <QApplication>

#include "platform/dialogs.h"
#include "platform/look.h"
#include "platform/text_codec.h"
#include "register/tform1.h"
#include "session/app_state.h"
#include "startup/program.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::applyProgramLook(app);
    platform::MessageBoxDialogs dialogs;
    if (!platform::checkStoredTextCodec(dialogs))
        return 1;
    AppState state;
    state.executablePath = runningExecutablePath();
    Program program(state, dialogs);
    // exit, not quit: quit first asks every window to close, and the login window refuses until a login.
    QObject::connect(&program.form1(), &TForm1::closed, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
