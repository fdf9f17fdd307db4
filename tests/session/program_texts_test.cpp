// The program's own texts are written as Polish is written: the table of them, and every text in the sources.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "session/program_texts.h"
#include "support/project_version.h"

namespace {

// Polish words written with ASCII letters only, a space before "!" or "?", two spaces inside a sentence.
const QRegularExpression standIn(
    QStringLiteral(R"(\b(blad|bledu|haslo|hasla|jesli|podales|podalas|wystapil|zmien|usun|szkola|szkole|wplyw|wplywu|)"
                   R"(napewno)\b|prawidl| [!?]|\S  \S)"),
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);

// The texts that the windows' layout spaces by hand: the caption's double space before its version, the aligned
// options of the command line's help.
bool spacedByHand(const QString& literal)
{
    return literal.startsWith(QStringLiteral("Korvel  v")) || literal.startsWith(QStringLiteral("  --"));
}

} // namespace

TEST(ProgramTexts, EveryTextOfTheTableIsWrittenAsPolishIsWritten)
{
    const QString samples[] = {QStringLiteral("Blad zapisu/odczytu ! "), QStringLiteral("Haslo : "),
                               QStringLiteral("jest nie prawidlowa!"),   QStringLiteral("Zapisać zmiany ?"),
                               QStringLiteral("Pokaż/Zmien wniosek"),    QStringLiteral("Szkoła  \"sp 1\"")};
    // The check itself finds each way these texts were once written.
    for (const QString& sample : samples)
        EXPECT_TRUE(standIn.match(sample).hasMatch()) << sample.toStdString();
    for (QStringView view : program_texts::all) {
        const QString text = view.toString();
        EXPECT_FALSE(standIn.match(text).hasMatch()) << text.toStdString();
        // Only a caption ends in a space, the one after its " :".
        EXPECT_FALSE(text.startsWith(QLatin1Char(' ')) ||
                     (text.endsWith(QLatin1Char(' ')) && !text.endsWith(QStringLiteral(" : "))))
            << text.toStdString();
    }
}

TEST(ProgramTexts, NoTextInTheSourcesIsWrittenWithoutItsPolishLetters)
{
    const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    int files = 0;
    QDirIterator it(testing_support::projectSourceDir() + QStringLiteral("/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++files;
        int lineNumber = 0;
        for (const QByteArray& line : file.readAll().split('\n')) {
            ++lineNumber;
            const QString text = QString::fromUtf8(line);
            if (text.trimmed().startsWith(QStringLiteral("#include")) ||
                text.trimmed().startsWith(QStringLiteral("//")))
                continue;
            for (const QRegularExpressionMatch& m : literal.globalMatch(text)) {
                const QString quoted = m.captured(1);
                if (spacedByHand(quoted))
                    continue;
                EXPECT_FALSE(standIn.match(quoted).hasMatch())
                    << file.fileName().toStdString() << ":" << lineNumber << ": " << quoted.toStdString();
            }
        }
    }
    EXPECT_GT(files, 50);
}
