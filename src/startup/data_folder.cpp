/*
 * Finds, remembers and creates the folder that holds the program's data. knownDataFolder tries the
 * sources in order of precedence; when none answers, the caller has to ask the user, with
 * defaultDataFolder as a proposal. Typed or configured paths pass through folderPath, which makes
 * them absolute with one trailing "/", so that file names can be appended directly. Paths are
 * handled as bytes and become text only for the settings file.
 */
#include "startup/data_folder.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

#include "session/storage_texts.h"
#include "storage/file.h"

namespace {

const QString folderKey = QStringLiteral("dataFolder");
const QString decisionDaysKey = QStringLiteral("decisionDays");

// stat follows symbolic links, so a link to a folder counts as one. A path that cannot be examined
// counts as no folder.
bool isFolder(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string withTrailingSeparator(std::string path)
{
    // "/srv/x//" becomes "/srv/x/". The size check keeps the root "/" from being emptied, and the
    // root then gets no second separator.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path != "/")
        path += '/';
    return path;
}

} // namespace

DataFolderSettings::DataFolderSettings(const QString& file)
    : m_file(file)
{
}

QString DataFolderSettings::userFile()
{
    // The native format on Linux is the INI text of IniFormat, in a file named ".conf".
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Korvel"), QStringLiteral("korvel"))
        .fileName();
}

std::optional<std::string> DataFolderSettings::remembered() const
{
    const QSettings settings(m_file, QSettings::IniFormat);
    const QVariant value = settings.value(folderKey);
    // Kept as bytes when the folder's name is not text (see remember).
    const std::string path = value.typeId() == QMetaType::QByteArray
                                 ? value.toByteArray().toStdString()
                                 : QFile::encodeName(value.toString()).toStdString();
    // Only an absolute path means one folder wherever the program is started from; anything else is asked again.
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    return withTrailingSeparator(path);
}

bool DataFolderSettings::remember(const std::string& folder)
{
    QSettings settings(m_file, QSettings::IniFormat);
    const QByteArray bytes = QByteArray::fromStdString(folder);
    // Readable text in the file wherever the name is text; a name in other bytes (an old share's) is kept exactly.
    const QString text = QFile::decodeName(bytes);
    // The round trip shows whether the text stands for exactly these bytes. If it does not, the
    // bytes themselves are stored, and remembered() tells the two apart by the value's type.
    if (QFile::encodeName(text) == bytes)
        settings.setValue(folderKey, text);
    else
        settings.setValue(folderKey, bytes);
    // QSettings writes lazily; sync forces the write now, so that status can report a failure to
    // the caller.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::optional<int> DataFolderSettings::decisionDays() const
{
    const QSettings settings(m_file, QSettings::IniFormat);
    bool number = false;
    // A missing key gives an empty text, which toInt refuses, so it ends as no limit just like
    // "abc", "0" or "4000".
    const int days = settings.value(decisionDaysKey).toString().trimmed().toInt(&number);
    if (!number || days < 1 || days > 3650)
        return std::nullopt;
    return days;
}

std::string folderPath(const std::string& text, const std::string& home, const std::string& current)
{
    if (text.empty())
        return {};
    std::string path;
    // With home "/home/u", "~/a" becomes "/home/u/a". A name such as "~x" is not expanded and
    // counts as a relative path.
    if (text == "~" || text.rfind("~/", 0) == 0)
        path = home + text.substr(1);
    else if (text.front() == '/')
        path = text;
    else
        path = current + "/" + text;
    return withTrailingSeparator(path);
}

std::optional<DataFolder> knownDataFolder(const std::optional<std::string>& commandLine, const std::string& programDir,
                                          const DataFolderSettings& settings, const std::string& home,
                                          const std::string& current)
{
    // The command line's folder is returned without checking that it exists, so a missing one does
    // not fall through to the next source.
    if (commandLine)
        return DataFolder{folderPath(*commandLine, home, current), DataFolderSource::CommandLine};
    // programDir must already end with "/", as the name is appended to it directly.
    if (isFolder(programDir + "data"))
        return DataFolder{programDir + "data/", DataFolderSource::ProgramFolder};
    if (const std::optional<std::string> remembered = settings.remembered())
        return DataFolder{*remembered, DataFolderSource::Settings};
    return std::nullopt;
}

std::string defaultDataFolder(const std::string& home)
{
    return folderPath("~/Korvel/data", home, home);
}

std::string makeDataFolder(const std::string& path)
{
    // One level at a time, so that every folder made here is its owner's only, as the data in it is.
    std::string made;
    // The search starts after the leading "/". For "/a/b/" the loop looks at "/a", then "/a/b",
    // then "/a/b/", which ends in a separator and is skipped.
    std::size_t from = 1;
    while (from <= path.size()) {
        const std::size_t end = std::min(path.find('/', from), path.size());
        made = path.substr(0, end);
        from = end + 1;
        if (made.empty() || made.back() == '/' || isFolder(made))
            continue;
        if (::mkdir(made.c_str(), 0700) == 0 || isFolder(made))
            continue;
        const int error = errno;
        if (error == EEXIST)
            return "Pod tą nazwą jest plik, nie folder.";
        return storage_texts::causeText(error, std::strerror(error)).toStdString();
    }
    return {};
}

std::string homeFolder()
{
    // HOME is taken as raw bytes, with no conversion through text; Qt's answer is used when it is
    // unset or empty.
    const QByteArray home = qgetenv("HOME");
    return home.isEmpty() ? QFile::encodeName(QDir::homePath()).toStdString() : home.toStdString();
}

std::string currentFolder()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    // The current folder can be unavailable, for instance when it was deleted. The root then
    // stands in, so folderPath still has an absolute start for relative names.
    return error ? std::string("/") : current.string();
}
