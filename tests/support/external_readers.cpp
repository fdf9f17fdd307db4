/*
 * Reads exported CSV and PDF files with outside programs, so the exports are not judged by the
 * code that wrote them. A program that fails adds a test failure and yields no output, which the
 * readers turn into no rows, empty text or -1 pages.
 */
#include "support/external_readers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace testing_support {

namespace {

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Also covers a program that could not be started or took over 60 seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

std::vector<QStringList> readCsvWithPython(const std::string& path)
{
    // Strict mode makes bad quoting an error instead of a guess. newline='' keeps line breaks
    // inside cells, and utf-8-sig drops a leading byte order mark.
    const QString script = QStringLiteral("import csv, json, sys\n"
                                          "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                          "    print(json.dumps(list(csv.reader(f, delimiter=';', strict=True))))\n");
    const QByteArray output =
        run(QStringLiteral("python3"), {QStringLiteral("-c"), script, QString::fromStdString(path)});
    std::vector<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(output).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells.append(cell.toString());
        rows.push_back(cells);
    }
    return rows;
}

QString pdfText(const std::string& path)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), QString::fromStdString(path), QStringLiteral("-")}));
}

int pdfPages(const std::string& path)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {QString::fromStdString(path)}));
    // pdfinfo pads the value with spaces: "Pages:   3" gives 3.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace testing_support
