#include "support/project_version.h"

#include <QFile>
#include <QRegularExpression>

namespace testing_support {

namespace {

QString declared(const QString& pattern)
{
    QFile file(QStringLiteral(KORVEL_SOURCE_DIR "/CMakeLists.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QString projectVersion()
{
    return declared(QStringLiteral(R"(project\(korvel\s+VERSION\s+([0-9]+\.[0-9]+\.[0-9]+))"));
}

QString projectReleaseDate()
{
    return declared(QStringLiteral(R"(set\(KORVEL_RELEASE_DATE\s+"([0-9]{4}-[0-9]{2}-[0-9]{2})"\)) "));
}

} // namespace testing_support
