#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "session/listed_rows.h"
#include "platform/text_codec.h"
#include "session/csv_builder.h"
#include "session/list_export.h"
#include "session/record_fields.h"
#include "session/statistics.h"
#include "support/db_fixture.h"
#include "support/external_readers.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"
#include "listed_records.h"

using namespace testing_support;

namespace {

std::string cp1250(const QString& text)
{
    return platform::toStored(text);
}

// A record whose every free-text field holds the same awkward text.
baza::RequestRecord awkwardRecord(const QString& text, const std::string& number)
{
    baza::RecordValues v;
    v.firstName = cp1250(QStringLiteral("ŁUCJA"));
    // A surname of two parts with an apostrophe, as the name boxes take it.
    v.lastName = "KOWALSKA O'CONNOR";
    v.applicant = cp1250(text);
    v.birthDate = "2001-05-06";
    v.school = cp1250(QStringLiteral("SP 1 Łódź"));
    v.schoolClass = "3A";
    v.receivedDate = "2007-02-01";
    v.examReason = cp1250(text);
    v.decision = cp1250(text);
    v.status = "Poradnia";
    v.district = cp1250(text);
    v.attachments = cp1250(text);
    v.remarks = cp1250(text);
    return baza::buildRecord(v, number);
}

struct CsvCase
{
    const char* what;
    QString text;
    QString readBack;
};

} // namespace

TEST(ListCsv, AwkwardTextsReadBackByPythonsCsvModule)
{
    const std::vector<CsvCase> cases = {
        {"Polish letters", QStringLiteral("Zażółć gęślą jaźń ŻÓŁĆ"), QStringLiteral("Zażółć gęślą jaźń ŻÓŁĆ")},
        {"semicolons", QStringLiteral("a;b;;c"), QStringLiteral("a;b;;c")},
        {"quotes", QStringLiteral("matka \"Ala\" i \"\""), QStringLiteral("matka \"Ala\" i \"\"")},
        {"line breaks", QStringLiteral("linia 1\r\nlinia 2\r\n"), QStringLiteral("linia 1\r\nlinia 2\r\n")},
        {"leading =", QStringLiteral("=SUMA(A1:A9)"), QStringLiteral("'=SUMA(A1:A9)")},
        {"leading +", QStringLiteral("+48 600 100 200"), QStringLiteral("'+48 600 100 200")},
        {"leading -", QStringLiteral("-1+1"), QStringLiteral("'-1+1")},
        {"leading @", QStringLiteral("@SUMA(1)"), QStringLiteral("'@SUMA(1)")},
        {"spaces around", QStringLiteral("  dwie spacje  "), QStringLiteral("  dwie spacje  ")},
        {"apostrophes", QStringLiteral("O'CONNOR i MAR'IANA"), QStringLiteral("O'CONNOR i MAR'IANA")},
        {"leading apostrophe", QStringLiteral("'cytat' ; \"znak\""), QStringLiteral("'cytat' ; \"znak\"")},
        {"empty", QString(), QString()},
        // Long texts whose only character that needs quotes or conversion stands far from their start.
        {"semicolon after 16", QStringLiteral("Poradnia rejonowa nr 2; filia"),
         QStringLiteral("Poradnia rejonowa nr 2; filia")},
        {"quote after 32", QStringLiteral("Skierowanie od pedagoga szkolnego \"pilne\""),
         QStringLiteral("Skierowanie od pedagoga szkolnego \"pilne\"")},
        {"trailing space after 16", QStringLiteral("Opinia w sprawie dostosowania "),
         QStringLiteral("Opinia w sprawie dostosowania ")},
        {"Polish letters after 16", QStringLiteral("Wczesne wspomaganie rozwoju – źródło"),
         QStringLiteral("Wczesne wspomaganie rozwoju – źródło")},
        {"exactly 32", QStringLiteral("Orzeczenie o potrzebie ksztalcen"),
         QStringLiteral("Orzeczenie o potrzebie ksztalcen")},
        {"100, to the record's end", QString(99, QChar('x')) + QChar('y'), QString(99, QChar('x')) + QChar('y')},
    };
    TempDir dir;
    RecordingNotices notices;
    std::vector<baza::RequestRecord> records;
    for (std::size_t i = 0; i < cases.size(); ++i)
        records.push_back(awkwardRecord(cases[i].text, std::to_string(100 + i)));
    writeDatabase(dir.file("2007.dbx"), "", records);
    ListedRecords list;
    for (std::size_t i = 0; i < records.size(); ++i)
        list.add(records[i], i);

    // The walk reads the records into a buffer that ends with the last one, so a block read past it would be caught
    // by the address checks of the test build.
    const session::ListCsv csv = session::listCsv({dir.file("2007.dbx"), notices}, list);
    const std::string bytes = csv.text.joined();
    writeBytes(dir.file("lista.csv"), bytes);
    EXPECT_EQ(csv.rows, static_cast<int>(cases.size()));
    EXPECT_EQ(csv.missing, 0);
    EXPECT_TRUE(csv.complete);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    const std::vector<QStringList> rows = readCsvWithPython(dir.file("lista.csv"));
    ASSERT_EQ(rows.size(), cases.size() + 1);
    QStringList header;
    for (const QString& caption : session::fieldCaptions())
        header.append(caption);
    EXPECT_EQ(rows[0], header);
    // Free-text fields: applicant 2, decision 7, reason 8, district 11, attachments 12, remarks 13.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QStringList& row = rows[i + 1];
        ASSERT_EQ(row.size(), 14) << cases[i].what;
        EXPECT_EQ(row[9], QString::number(100 + i)) << cases[i].what;
        EXPECT_EQ(row[0], QStringLiteral("ŁUCJA")) << cases[i].what;
        EXPECT_EQ(row[1], QStringLiteral("KOWALSKA O'CONNOR")) << cases[i].what;
        EXPECT_EQ(row[4], QStringLiteral("SP 1 Łódź")) << cases[i].what;
        EXPECT_EQ(row[3], QStringLiteral("2001-05-06")) << cases[i].what;
        EXPECT_EQ(row[6], QStringLiteral("2007-02-01")) << cases[i].what;
        for (const int field : {2, 7, 8, 11, 12, 13})
            EXPECT_EQ(row[field], cases[i].readBack) << cases[i].what << " field " << field;
    }
}

// A full export's line, which converts sixteen bytes at once where it can, against each field converted byte by
// byte: texts of every byte, runs of plain letters with the bytes that quote a field or leave ASCII at every place,
// and stray bytes after each text (a record of another program) that must not get into the line.
TEST(ListCsv, ARecordsLineIsItsFieldsConvertedOneByOne)
{
    std::mt19937 random(5);
    const std::string plain = "Ala ma kota, a Ola psa 0123456789 ABCDEFGHIJ";
    const std::string odd = std::string("\";\r\n\x00\x7f\x80\xa5\xb9\xff=+-@\t ", 16);
    const auto text = [&] {
        std::string t(random() % 90, ' ');
        for (char& c : t) {
            const unsigned pick = random() % 16;
            c = pick == 0   ? static_cast<char>(random() % 256)
                : pick == 1 ? odd[random() % odd.size()]
                            : plain[random() % plain.size()];
        }
        return t;
    };
    for (int n = 0; n < 3000; ++n) {
        baza::RecordValues v;
        for (std::string* field :
             {&v.firstName, &v.lastName, &v.applicant, &v.birthDate, &v.school, &v.schoolClass, &v.receivedDate,
              &v.examReason, &v.decision, &v.status, &v.district, &v.attachments, &v.remarks})
            *field = text();
        baza::RequestRecord record = baza::buildRecord(v, std::to_string(n));
        const auto strayAfterText = [&](auto&... fields) {
            (std::generate(fields.chars + fields.size(), std::end(fields.chars),
                           [&] { return n % 2 ? static_cast<char>(random()) : odd[random() % odd.size()]; }),
             ...);
        };
        strayAfterText(record.firstName, record.lastName, record.applicant, record.birthDate, record.school,
                       record.schoolClass, record.receivedDate, record.examReason, record.decision, record.number,
                       record.status, record.district, record.attachments, record.remarks);
        std::string expected;
        session::forEachStoredField(record, [&](std::string_view stored) {
            // Scrambling twice gives the plain text back.
            session::appendStoredCsvField(expected, baza::scrambleText(stored));
            expected += ';';
        });
        expected.back() = '\r';
        expected += '\n';
        std::string line(session::recordCsvLineRoom, '\0');
        line.resize(session::writeRecordCsvLine(line.data(), record));
        ASSERT_EQ(line, expected) << "record " << n;
    }
}

TEST(ListCsv, RowsInTheListsOrderAndOnlyThoseListedByPositionOrByTexts)
{
    TempDir dir;
    RecordingNotices notices;
    const std::vector<baza::RequestRecord> records = {
        makeRecord("ZENON", "A", "2001-01-01", "SP1", "1"), makeRecord("ADAM", "B", "2001-01-02", "SP2", "2"),
        makeRecord("ŁUCJA", "C", "2001-01-03", "SP3", "3"), makeRecord("ADAM", "B", "2001-01-02", "SP2", "4"),
        makeRecord("ADAM", "B", "2001-01-02", "SP2", "4")};
    writeDatabase(dir.file("2007.dbx"), "", records);
    for (const bool placed : {true, false}) {
        SCOPED_TRACE(placed ? "rows with their positions" : "rows by their texts");
        // A search result in the list's order: four of the five, two of them alike in all five texts.
        ListedRecords list;
        for (const std::size_t i : {1, 3, 4, 0})
            list.add(records[i], placed ? std::optional<std::uint64_t>(i) : std::nullopt);
        const session::ListCsv csv = session::listCsv({dir.file("2007.dbx"), notices}, list);
        EXPECT_EQ(csv.missing, 0);
        writeBytes(dir.file("lista.csv"), csv.text.joined());
        const std::vector<QStringList> rows = readCsvWithPython(dir.file("lista.csv"));
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[1].value(9), "2");
        EXPECT_EQ(rows[2].value(9), "4");
        EXPECT_EQ(rows[3].value(9), "4");
        EXPECT_EQ(rows[4].value(9), "1");
        EXPECT_EQ(rows[4].value(2), "MATKA");
    }
    EXPECT_TRUE(notices.notes.empty());
}

// A file of several chunks is read in two halves at once: every listed row still gets its own record's line, in the
// list's order, whichever half its record lies in.
TEST(ListCsv, ALargeFileReadInHalvesGivesEachRowItsOwnLineInTheListsOrder)
{
    TempDir dir;
    RecordingNotices notices;
    std::vector<baza::RequestRecord> records;
    for (int i = 0; i < 3000; ++i)
        records.push_back(makeRecord("IMIĘ" + std::to_string(i), "NAZWISKO" + std::to_string(i % 97), "2001-01-01",
                                     "SP" + std::to_string(i % 13), std::to_string(i + 1)));
    writeDatabase(dir.file("2007.dbx"), "", records);
    // Every record but each seventh, in an order unlike the file's.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (i % 7 != 3)
            order.push_back(i);
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    ListedRecords list;
    for (const std::size_t i : order)
        list.add(records[i], i);
    const session::ListCsv csv = session::listCsv({dir.file("2007.dbx"), notices}, list);
    ASSERT_TRUE(csv.complete);
    EXPECT_EQ(csv.missing, 0);
    const std::string text = csv.text.joined();
    std::string expected = text.substr(0, text.find("\r\n") + 2);
    for (const std::size_t i : order) {
        std::string line(session::recordCsvLineRoom, '\0');
        line.resize(session::writeRecordCsvLine(line.data(), records[i]));
        expected += line;
    }
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(notices.notes.empty());
}

TEST(ListCsv, RowWhoseApplicationWasChangedElsewhereKeepsItsFiveTexts)
{
    TempDir dir;
    RecordingNotices notices;
    const baza::RequestRecord adam = makeRecord("ADAM", "B", "2001-01-02", "SP2", "2");
    const baza::RequestRecord ewa = makeRecord("EWA", "K", "2002-02-02", "SP9", "7");
    // Since the list was filled, another PC changed EWA's surname; OLA's row never had a known position.
    writeDatabase(dir.file("2007.dbx"), "", {adam, makeRecord("EWA", "KOWAL", "2002-02-02", "SP9", "7")});
    ListedRecords list;
    list.add(adam, 0);
    list.add(ewa, 1);
    list.addTexts({QStringLiteral("OLA"), QStringLiteral("M"), QStringLiteral("2003-03-03"), QStringLiteral("SP1"),
                   QStringLiteral("8")});
    const session::ListCsv csv = session::listCsv({dir.file("2007.dbx"), notices}, list);
    EXPECT_EQ(csv.missing, 2);
    writeBytes(dir.file("lista.csv"), csv.text.joined());
    const std::vector<QStringList> rows = readCsvWithPython(dir.file("lista.csv"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].value(2), "MATKA");
    EXPECT_EQ(rows[2], (QStringList{"EWA", "K", "", "2002-02-02", "SP9", "", "", "", "", "7", "", "", "", ""}));
    EXPECT_EQ(rows[3], (QStringList{"OLA", "M", "", "2003-03-03", "SP1", "", "", "", "", "8", "", "", "", ""}));
}

// A file that cannot be read whole gives neither an export nor the year's counts; storage's warning is not shown but
// kept for the one warning of the window that asked, which says what was not done.
TEST(ListCsv, NeitherTheExportNorTheStatisticsOfAFileReadInPart)
{
    TempDir dir;
    const std::string path = dir.file("2007.dbx");
    const baza::RequestRecord adam = makeRecord("ADAM", "B", "2001-01-02", "SP2", "2");
    const baza::RequestRecord ewa = makeRecord("EWA", "K", "2002-02-02", "SP9", "7");
    writeDatabase(path, "", {adam, ewa});
    // A record cut short at the end: the walk hands over the whole ones and warns.
    writeBytes(path, readBytes(path) + recordBytes(ewa).substr(0, 100));
    ListedRecords list;
    list.add(adam, 0);
    RecordingNotices notices;
    const QString why = QStringLiteral("nie udało się odczytać całej bazy (Błąd zapisu/odczytu!)");

    const session::ListCsv csv = session::listCsv({path, notices}, list);
    EXPECT_FALSE(csv.complete);
    EXPECT_EQ(csv.failure, why);
    EXPECT_EQ(csv.text.size(), 0u);
    const session::Statistics statistics = session::computeStatistics({path, notices}, QStringLiteral("2007"));
    EXPECT_FALSE(statistics.complete);
    EXPECT_EQ(statistics.failure, why);
    EXPECT_TRUE(notices.notes.empty());
}
