#include <QApplication>

#include "platform/dialogs.h"
#include "platform/look.h"
#include "register/tform1.h"
#include "register/tform2.h"
#include "register/tform5.h"
#include "startup/app_state.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::applyProgramLook(app);
    AppState state;
    state.executablePath = QCoreApplication::applicationFilePath().toStdString();
    platform::MessageBoxDialogs dialogs;
    TForm1 form1(state, dialogs);
    TForm2 form2(&form1);
    TForm5 form5;
    form1.setAuxiliaryWindows(form2, form5);
    QObject::connect(&form1, &TForm1::closed, &app, &QCoreApplication::quit);
    form1.show();
    return app.exec();
}
