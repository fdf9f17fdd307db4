#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <iostream>

#include "platform/dialogs.h"
#include "platform/look.h"
#include "platform/text_codec.h"
#include "register/register_window.h"
#include "session/app_state.h"
#include "startup/command_line.h"
#include "startup/data_folder.h"
#include "startup/data_folder_window.h"
#include "startup/program.h"

namespace {

// Qt's own windows (file dialog, print preview) speak Polish like the rest of the program. The package carries the
// translation beside the program's other files, so a PC needs no other language package for it.
void loadQtTranslation(QApplication& app, QTranslator& translator, const std::string& programDir)
{
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QStringList folders;
#ifdef KORVEL_TRANSLATIONS_FROM_PROGRAM
    folders.append(QString::fromStdString(programDir) + QStringLiteral(KORVEL_TRANSLATIONS_FROM_PROGRAM));
#else
    (void)programDir;
#endif
    folders.append(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    for (const QString& folder : folders) {
        if (translator.load(polish, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            app.installTranslator(&translator);
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!commandLine.error.empty()) {
        std::cerr << commandLine.error << "\n\n" << commandLineHelp();
        return 2;
    }
    if (commandLine.help || commandLine.version) {
        std::cout << (commandLine.help ? commandLineHelp() : "korvel " KORVEL_VERSION "\n");
        return 0;
    }

    QApplication app(argc, argv);
    platform::applyProgramLook(app);
    AppState state;
    state.executablePath = runningExecutablePath();
    state.programDir = programDirOf(state.executablePath);
    QTranslator qtTexts;
    loadQtTranslation(app, qtTexts, state.programDir);
    platform::MessageBoxDialogs dialogs;
    if (!platform::checkStoredTextCodec(dialogs))
        return 1;

    DataFolderSettings settings(DataFolderSettings::userFile());
    const std::string home = homeFolder();
    std::optional<DataFolder> dataFolder =
        knownDataFolder(commandLine.dataFolder, state.programDir, settings, home, currentFolder());
    if (!dataFolder) {
        DataFolderWindow question(dialogs, settings, defaultDataFolder(home), home);
        if (question.exec() != QDialog::Accepted)
            return 0;
        dataFolder = question.chosen();
    }
    state.dataFolder = dataFolder->path;
    if (const std::optional<int> days = settings.decisionDays())
        state.decisionDays = *days;

    Program program(state, dialogs);
    // exit, not quit: quit first asks every window to close, and the login window refuses until a login.
    QObject::connect(&program.registerWindow(), &RegisterWindow::closed, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
