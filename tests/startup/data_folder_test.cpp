/*
 * Checks how the program settles on its data folder, from the words on the command line to the
 * label in the login window. Text from the command line or the first-start window becomes an
 * absolute path with a closing slash, and knownDataFolder picks one source by a fixed order of
 * precedence. When it finds none, DataFolderWindow asks, makes the folder and remembers it in the
 * settings file, where the next start reads it. The tests work in temporary folders and pass the
 * home, program and current folders in as arguments, so the user's own settings stay untouched.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/controls.h"
#include "startup/command_line.h"
#include "startup/data_folder.h"
#include "startup/data_folder_window.h"
#include "startup/login_window.h"
#include "support/db_fixture.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "support/window_driving.h"
#include "support/windows_fixture.h"

using namespace testing_support;

namespace {

// Gives the permission bits with the set-user, set-group and sticky bits. A path that cannot be
// read gives 0, which also looks like "closed to others", so a test of permissions needs a check
// that the folder exists as well.
unsigned modeOf(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777u : 0u;
}

// A plain file and a missing path both give false. A link to a folder counts as a folder, because
// stat follows links.
bool isFolder(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A home folder, a program folder and a settings file of their own, as one user's PC has them.
struct Pc
{
    // Only the home and program folders are made. The settings' folder is left out, so remembering
    // a choice has to create it.
    Pc()
    {
        ::mkdir(home.c_str(), 0755);
        ::mkdir(programDir.c_str(), 0755);
    }

    // Stays the first member: the paths below are built from it in the order of declaration, and
    // it is destroyed after them.
    TempDir dir;
    std::string home = dir.path() + "home";
    // Ends with a slash while home does not; the tests join names to the two accordingly.
    std::string programDir = dir.path() + "program/";
    DataFolderSettings settings{QString::fromStdString(dir.path() + "config/Korvel/korvel.conf")};
};

} // namespace

TEST(CommandLine, TakesTheDataFolderAsGivenAndRefusesWhatItDoesNotKnow)
{
    // For an error only its presence is compared, not its wording.
    struct Case
    {
        std::vector<std::string> arguments;
        std::optional<std::string> dataFolder;
        bool version;
        bool help;
        bool error;
    };
    // The value may follow as the next word or after "=", and the last of several --data wins. A
    // missing or empty value is an error, and so is an unknown option or a bare path. Bytes that
    // are not UTF-8 pass through unchanged.
    const Case cases[] = {
        {{}, std::nullopt, false, false, false},
        {{"--data", "/mnt/biuro/korvel"}, "/mnt/biuro/korvel", false, false, false},
        {{"--data=/mnt/biuro/dane poradni"}, "/mnt/biuro/dane poradni", false, false, false},
        {{"--data", "dane"}, "dane", false, false, false},
        // A path is a folder's name, never a command: nothing in it is run or expanded.
        {{"--data", "$(rm -rf ~);`id`"}, "$(rm -rf ~);`id`", false, false, false},
        {{"--data", "/a", "--data", "/b"}, "/b", false, false, false},
        {{"--data", "\xB3\xF3\xBF"}, "\xB3\xF3\xBF", false, false, false},
        {{"--data"}, std::nullopt, false, false, true},
        {{"--data="}, std::nullopt, false, false, true},
        {{"--version"}, std::nullopt, true, false, false},
        {{"-v"}, std::nullopt, true, false, false},
        {{"--help"}, std::nullopt, false, true, false},
        {{"--dane", "/x"}, std::nullopt, false, false, true},
        {{"/mnt/biuro"}, std::nullopt, false, false, true},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        SCOPED_TRACE(shown);
        const CommandLine line = parseCommandLine(c.arguments);
        // All four results are compared in each row, so a refused command line must also leave no
        // folder behind.
        EXPECT_EQ(line.dataFolder, c.dataFolder);
        EXPECT_EQ(line.version, c.version);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(!line.error.empty(), c.error) << line.error;
    }
}

TEST(DataFolder, PathsBecomeAbsoluteFoldersWithNothingExpandedButTheHomeFolder)
{
    const std::string home = "/home/ala";
    const std::string current = "/srv/praca";
    // Empty text stays empty and does not turn into the current folder. Several closing slashes
    // become one, but "/" stays as it is. The tilde means the home folder only when it stands
    // alone or before a slash, so "~ola" is an ordinary relative name. ".." is kept and not
    // resolved.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"/mnt/biuro/korvel", "/mnt/biuro/korvel/"},
        {"/mnt/biuro/korvel///", "/mnt/biuro/korvel/"},
        {"/", "/"},
        {"~", "/home/ala/"},
        {"~/Korvel/data", "/home/ala/Korvel/data/"},
        {"dane", "/srv/praca/dane/"},
        {"../dane", "/srv/praca/../dane/"},
        {"~ola/dane", "/srv/praca/~ola/dane/"},
        {"$HOME/dane", "/srv/praca/$HOME/dane/"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(folderPath(text, home, current), expected) << text;
    EXPECT_EQ(defaultDataFolder(home), "/home/ala/Korvel/data/");
}

// The order in which the program settles on its data folder: the command line, then a program folder that carries
// its own "data" (an installation made by scripts/run.sh), then the user's remembered choice; else it asks.
TEST(DataFolder, TheCommandLineComesFirstThenTheProgramFolderThenTheRememberedChoice)
{
    // No source means that nothing is known and the program has to ask.
    struct Case
    {
        const char* name;
        std::optional<std::string> commandLine;
        bool dataBesideProgram;
        bool remembered;
        std::optional<DataFolderSource> source;
    };
    const Case cases[] = {
        {"first start", std::nullopt, false, false, std::nullopt},
        {"remembered", std::nullopt, false, true, DataFolderSource::Settings},
        {"run.sh installation", std::nullopt, true, false, DataFolderSource::ProgramFolder},
        {"run.sh installation and a remembered choice", std::nullopt, true, true, DataFolderSource::ProgramFolder},
        {"--data over a remembered choice", "/mnt/biuro", false, true, DataFolderSource::CommandLine},
        {"--data over everything", "/mnt/biuro", true, true, DataFolderSource::CommandLine},
        {"--data at a first start", "/mnt/biuro", false, false, DataFolderSource::CommandLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Pc for each row, so a folder or a choice from one row cannot decide the next.
        Pc pc;
        if (c.dataBesideProgram) {
            ASSERT_EQ(::mkdir((pc.programDir + "data").c_str(), 0755), 0);
        }
        if (c.remembered) {
            // This folder is never created, so the row also shows that a remembered choice is
            // taken without a check that it exists. The same holds for "/mnt/biuro" on the command
            // line.
            ASSERT_TRUE(pc.settings.remember(pc.dir.path() + "zapamietany/"));
        }
        const std::optional<DataFolder> found =
            knownDataFolder(c.commandLine, pc.programDir, pc.settings, pc.home, "/srv/praca");
        // Once this holds, a row that gets past the next check has both a folder and an expected
        // source, so both can be read.
        ASSERT_EQ(found.has_value(), c.source.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->source, *c.source);
        switch (*c.source) {
        case DataFolderSource::CommandLine:
            // The path given has no closing slash and the one found has: "/mnt/biuro" becomes
            // "/mnt/biuro/".
            EXPECT_EQ(found->path, *c.commandLine + "/");
            break;
        case DataFolderSource::ProgramFolder:
            EXPECT_EQ(found->path, pc.programDir + "data/");
            break;
        // In this table only the remembered choice gets here.
        default:
            EXPECT_EQ(found->path, pc.dir.path() + "zapamietany/");
        }
    }
}

TEST(DataFolder, ARelativeFolderOnTheCommandLineIsTakenFromTheCurrentFolder)
{
    Pc pc;
    // The current folder is an argument, so the test need not change the directory of the whole
    // test process.
    const auto found = knownDataFolder(std::string("dane"), pc.programDir, pc.settings, pc.home, "/srv/praca");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, "/srv/praca/dane/");
}

TEST(DataFolder, AFileNamedDataBesideTheProgramIsNoDataFolder)
{
    Pc pc;
    // With nothing on the command line and nothing remembered, a file taken for a folder would be
    // the only possible result.
    writeBytes(pc.programDir + "data", "x");
    EXPECT_FALSE(knownDataFolder(std::nullopt, pc.programDir, pc.settings, pc.home, "/"));
}

TEST(DataFolderSettings, RemembersEveryFolderByteForByteAcrossStarts)
{
    const std::string folders[] = {"/home/ala/Korvel/data/", "/mnt/wspólny dysk/rejestr poradni/",
                                   // An old share's name in Windows-1250 bytes, which are not UTF-8.
                                   "/mnt/\xB3\xF3\xBF"
                                   "ko/dane/"};
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        Pc pc;
        // Nothing is remembered before the first choice, so the value read later can only come
        // from this row.
        EXPECT_FALSE(pc.settings.remembered());
        // The settings' folder (~/.config/Korvel) does not exist before the first choice.
        ASSERT_TRUE(pc.settings.remember(folder));
        // A second object on the same file stands for the next start: the folder has to come from
        // the disk, not from the first object's memory.
        const DataFolderSettings nextStart(pc.settings.file());
        EXPECT_EQ(nextStart.remembered(), folder);
    }
}

TEST(DataFolderSettings, ARememberedFolderThatIsNotAbsoluteIsAskedForAgain)
{
    Pc pc;
    // Saving a relative path succeeds; it is refused when it is read back. A relative path would
    // mean a different folder each time the program is started from another place.
    ASSERT_TRUE(pc.settings.remember("dane/"));
    EXPECT_FALSE(pc.settings.remembered());
    EXPECT_FALSE(knownDataFolder(std::nullopt, pc.programDir, pc.settings, pc.home, "/"));
}

TEST(DataFolderSettings, ASettingsFileThatCannotBeWrittenSaysSo)
{
    TempDir dir;
    // A file in the place of a parent folder makes creation fail for every user, root included,
    // which a folder without write permission would not.
    writeBytes(dir.path() + "config", "a file where the settings' folder belongs");
    DataFolderSettings settings(QString::fromStdString(dir.path() + "config/Korvel/korvel.conf"));
    EXPECT_FALSE(settings.remember("/home/ala/Korvel/data/"));
}

TEST(DataFolderSettings, TheOfficesTimeLimitForADecisionIsReadFromTheSettingsFile)
{
    // A whole number of days counts with or without the [General] heading, and spaces around it
    // are ignored. Zero, negative numbers, words, fractions and 3651 all count as not set, so the
    // caller gets no value instead of a wrong limit.
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"", std::nullopt},
        {"[General]\ndataFolder=/home/ala/Korvel/data/\n", std::nullopt},
        {"[General]\ndecisionDays=45\n", 45},
        {"decisionDays=14\n", 14},
        {"[General]\ndecisionDays= 21 \n", 21},
        {"[General]\ndecisionDays=0\n", std::nullopt},
        {"[General]\ndecisionDays=-5\n", std::nullopt},
        {"[General]\ndecisionDays=trzydzieści\n", std::nullopt},
        {"[General]\ndecisionDays=30.5\n", std::nullopt},
        {"[General]\ndecisionDays=3651\n", std::nullopt},
    };
    for (const auto& [text, days] : cases) {
        SCOPED_TRACE(text);
        TempDir dir;
        // Written as raw text and not through the settings object, as if someone had edited the
        // file by hand.
        writeBytes(dir.path() + "korvel.conf", text);
        const DataFolderSettings settings(QString::fromStdString(dir.path() + "korvel.conf"));
        EXPECT_EQ(settings.decisionDays(), days);
    }
}

TEST(DataFolderWindow, TheFirstStartProposesKorvelDataInTheHomeFolderMakesItAndRemembersIt)
{
    Pc pc;
    RecordingDialogs dialogs;
    // The proposal is built from the temporary home folder, so accepting it makes nothing in the
    // real one.
    DataFolderWindow window(dialogs, pc.settings, defaultDataFolder(pc.home), pc.home);
    window.show();
    // Qt reports a focus widget only for an active window, so the focus check below needs this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* folder = control<QLineEdit>(window, "folderEdit");
    EXPECT_EQ(folder->text().toStdString(), pc.home + "/Korvel/data/");
    EXPECT_EQ(QApplication::focusWidget(), folder);

    // Return in the field accepts the proposal, so the first start takes a single key.
    QTest::keyClick(folder, Qt::Key_Return);

    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(window.chosen().path, pc.home + "/Korvel/data/");
    // The source tells a folder chosen just now from one read from the settings, which is what the
    // next start reports below.
    EXPECT_EQ(window.chosen().source, DataFolderSource::FirstStart);
    // Made for the user only, as the register in it is his.
    EXPECT_TRUE(isFolder(pc.home + "/Korvel/data"));
    // The mask keeps the bits of the group and of others: 0700 gives 0, while 0755 would give 055
    // and fail. Both levels are checked because both were created here.
    EXPECT_EQ(modeOf(pc.home + "/Korvel") & 077u, 0u);
    EXPECT_EQ(modeOf(pc.home + "/Korvel/data") & 077u, 0u);
    // The next start finds it without a question.
    const std::optional<DataFolder> next =
        knownDataFolder(std::nullopt, pc.programDir, DataFolderSettings(pc.settings.file()), pc.home, "/");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->path, pc.home + "/Korvel/data/");
    EXPECT_EQ(next->source, DataFolderSource::Settings);
}

TEST(DataFolderWindow, AFolderTypedInsteadIsTakenAsTypedAndAnExistingOneKeepsItsPermissions)
{
    struct Case
    {
        QString typed;
        std::string expected;
    };
    // One Pc serves all the rows, so from the second row on each choice has to replace the one
    // remembered before it.
    Pc pc;
    const std::string shared = pc.dir.path() + "udzial";
    // The mode given to mkdir is reduced by the process's umask, for example from 0775 to 0755
    // with 022. The chmod after it sets the exact bits that are compared at the end.
    ASSERT_EQ(::mkdir(shared.c_str(), 0775), 0);
    ::chmod(shared.c_str(), 0775);
    // The rows are a new folder under the home folder, a folder that already exists, and a new one
    // inside it typed with spaces around it. The outer spaces are dropped and the Polish letters
    // are kept.
    const Case cases[] = {
        {QStringLiteral("~/Biuro/rejestr"), pc.home + "/Biuro/rejestr/"},
        {QString::fromStdString(shared) + QStringLiteral("/"), shared + "/"},
        {QStringLiteral("  ") + QString::fromStdString(shared + "/Łódź") + QStringLiteral("  "), shared + "/Łódź/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        RecordingDialogs dialogs;
        DataFolderWindow window(dialogs, pc.settings, defaultDataFolder(pc.home), pc.home);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        retype(control<QLineEdit>(window, "folderEdit"), c.typed);
        click(window, "acceptButton");
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_EQ(window.chosen().path, c.expected);
        EXPECT_TRUE(isFolder(c.expected));
        // Read through a new settings object, so the choice must have reached the file.
        EXPECT_EQ(DataFolderSettings(pc.settings.file()).remembered(), c.expected);
    }
    // Checked after all the rows: neither choosing the shared folder nor making another inside it
    // may change its permissions.
    EXPECT_EQ(modeOf(shared), 0775u);
    // The proposed folder was replaced in the field each time, so it must not have been made.
    EXPECT_FALSE(isFolder(pc.home + "/Korvel"));
}

TEST(DataFolderWindow, AFolderThatCannotBeMadeIsSaidAndTheWindowStaysWithNothingRemembered)
{
    Pc pc;
    // This file blocks creation in two ways: as the parent of the folder and as the folder itself.
    writeBytes(pc.dir.path() + "plik", "x");
    struct Case
    {
        QString typed;
        Box box;
    };
    // Empty text and text of spaces only ask for a folder and try to make nothing. The other two
    // rows name the full path with its closing slash and give the same reason, although the file
    // stands at a different level in each.
    const Case cases[] = {
        {QString(), {"information", QStringLiteral("Podaj folder danych.")}},
        {QStringLiteral("   "), {"information", QStringLiteral("Podaj folder danych.")}},
        {QString::fromStdString(pc.dir.path() + "plik/dane"),
         {"warning", QStringLiteral("Nie można utworzyć folderu danych\n") + QString::fromStdString(pc.dir.path()) +
                         QStringLiteral("plik/dane/\nPod tą nazwą jest plik, nie folder.")}},
        {QString::fromStdString(pc.dir.path() + "plik"),
         {"warning", QStringLiteral("Nie można utworzyć folderu danych\n") + QString::fromStdString(pc.dir.path()) +
                         QStringLiteral("plik/\nPod tą nazwą jest plik, nie folder.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        RecordingDialogs dialogs;
        DataFolderWindow window(dialogs, pc.settings, defaultDataFolder(pc.home), pc.home);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        retype(control<QLineEdit>(window, "folderEdit"), c.typed);
        click(window, "acceptButton");
        // The whole list is compared, so a second box after the first would fail too.
        EXPECT_EQ(dialogs.boxes, std::vector<Box>{c.box});
        EXPECT_TRUE(window.isVisible());
        // The dialog has not been accepted and is still open, so the user can correct the path and
        // try again.
        EXPECT_NE(window.result(), QDialog::Accepted);
        EXPECT_FALSE(pc.settings.remembered());
    }
}

TEST(DataFolderWindow, ZamknijEndsTheFirstStartWithNothingMadeOrRemembered)
{
    Pc pc;
    RecordingDialogs dialogs;
    DataFolderWindow window(dialogs, pc.settings, defaultDataFolder(pc.home), pc.home);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The window still holds a valid proposal at this point, so closing it has to discard that
    // proposal.
    click(window, "closeButton");
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(isFolder(pc.home + "/Korvel"));
    EXPECT_FALSE(pc.settings.remembered());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST(LoginDataFolder, TheLoginWindowShowsAndUsesTheChosenFolderNotTheProgramFolders)
{
    StartupWindows w;
    const std::string shared = w.dir.path() + "wspolny dysk/";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    // The two folders hold databases with different names and passwords. Full access with "tajne"
    // is therefore possible only from the shared folder, and a list showing 2007.dbx would give
    // away the wrong one.
    writeDatabase(shared + "2026.dbx", "tajne", {});
    writeDatabase(w.dataDir() + "2007.dbx", "inne", {});
    // Set before the start, so the login window is built with this folder.
    w.state.dataFolder = shared;
    w.start();

    auto* label = control<QLabel>(w.loginWindow(), "dataFolderLabel");
    EXPECT_EQ(label->text(), QStringLiteral("Folder danych : ") + QString::fromStdString(shared));
    EXPECT_EQ(label->toolTip(), label->text());
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(control<platform::ChoiceBox>(w.loginWindow(), "ComboBox1")->items(), QStringList({"2026.dbx"}));

    logIn(w.loginWindow(), QStringLiteral("tajne"));
    EXPECT_TRUE(w.fullAccess());
    EXPECT_EQ(w.registerWindow().session()->place().databasePath(), shared + "2026.dbx");
    // The school list has to follow the chosen folder too, or the register and its schools would
    // come from different places.
    EXPECT_EQ(w.state.schoolListPath(), shared + "szkoly.dbp");
}

TEST(LoginDataFolder, AMissingFolderIsSaidAndALongOneIsShortenedInTheMiddle)
{
    struct Case
    {
        std::string folder;
        bool made;
        bool shortened;
    };
    TempDir dir;
    // The length is spread over several names because common Linux file systems allow at most 255
    // bytes in one; parts of 120 letters stay below that and together are too wide for the label.
    const std::string deep =
        dir.path() + std::string(12, 'a') + "/" + std::string(120, 'b') + "/" + std::string(120, 'c') + "/rejestr/";
    // In the last row all the parents exist, made by the row before, and only the final folder is
    // missing. That alone must bring up the message.
    const Case cases[] = {
        {dir.path() + "brak/", false, false},
        {dir.path() + "jest/", true, false},
        {deep, true, true},
        {deep + "brak/", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.made) {
            // An empty string means success; otherwise the text says what went wrong. The parents
            // are made as well, as the deep path needs.
            ASSERT_EQ(makeDataFolder(c.folder), "");
        }
        StartupWindows w;
        w.state.dataFolder = c.folder;
        w.start();
        auto* label = control<QLabel>(w.loginWindow(), "dataFolderLabel");
        const QString full = QStringLiteral("Folder danych : ") + QString::fromStdString(c.folder);
        // The tooltip keeps the full path, so a shortened label loses nothing for the user.
        EXPECT_EQ(label->toolTip(), full);
        if (c.shortened) {
            // Both ends stay: where the folder starts and its own name.
            EXPECT_TRUE(label->text().startsWith(QStringLiteral("Folder danych : ") +
                                                 QString::fromStdString(dir.path().substr(0, 10))))
                << label->text().toStdString();
            EXPECT_TRUE(label->text().endsWith(QString::fromStdString(c.made ? "/rejestr/" : "/rejestr/brak/")))
                << label->text().toStdString();
            // The character 0x2026 is the single ellipsis sign that marks the part cut out of the
            // middle.
            EXPECT_TRUE(label->text().contains(QChar(0x2026)));
        } else {
            EXPECT_EQ(label->text(), full);
        }
        // The window keeps its width whatever the folder: the banner's, not the path's.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), 444);
        EXPECT_LE(w.loginWindow().width(), 600);
        auto* missing = control<QLabel>(w.loginWindow(), "missingFolderLabel");
        // Only the visibility depends on the folder. The text is the same in every row, even while
        // the label is hidden.
        EXPECT_EQ(missing->isVisible(), !c.made);
        EXPECT_EQ(missing->text(), QStringLiteral("Nie ma takiego folderu: czy dysk jest podłączony?"));
    }
}
