/*
 * Matches patterns against the text of the top CMakeLists.txt, in the folder that
 * KORVEL_SOURCE_DIR gives at compile time.
 */
#include "support/project_version.h"

#include <QFile>
#include <QRegularExpression>

namespace testing_support {

namespace {

// Gives the first group of the first match; a file that cannot be opened and a pattern that is not
// found both give an empty string.
QString declared(const QString& pattern)
{
    QFile file(QString::fromUtf8(KORVEL_SOURCE_DIR "/CMakeLists.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QString projectVersion()
{
    return declared(QString::fromLatin1(R"(project\(korvel\s+VERSION\s+([0-9]+\.[0-9]+\.[0-9]+))"));
}

QString projectReleaseDate()
{
    // The raw string needs its own delimiter, since the pattern contains )" and would end there
    // otherwise.
    return declared(QString::fromLatin1(R"re(set\(KORVEL_RELEASE_DATE\s+"([0-9]{4}-[0-9]{2}-[0-9]{2})"\))re"));
}

QString projectSourceDir()
{
    return QString::fromUtf8(KORVEL_SOURCE_DIR);
}

} // namespace testing_support
