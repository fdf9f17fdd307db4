#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
    // Qt's own windows (file dialog, print preview) speak Polish like the rest of the program.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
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
