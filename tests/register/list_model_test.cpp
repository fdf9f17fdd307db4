#include <QCollator>
#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <random>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "register/list_model.h"
#include "support/db_fixture.h"

using testing_support::makeRecord;

namespace {

std::string cp1250(const char* utf8)
{
    return platform::toStored(QString::fromUtf8(utf8));
}

// First names that differ by diacritics, by case and by a character the collator ignores, so that names with
// other bytes compare equal and must keep the order in which their rows came.
std::vector<std::string> firstNames()
{
    std::vector<std::string> names;
    for (const char* name : {"ADAM", "ĄDAM", "ŁUCJA", "LUCYNA", "ŚWIATOSŁAW", "SARA", "ŻANETA", "ŹDZISŁAW", "ZOFIA",
                             "adam", "Adam", "EWA", "ÉWA", "", "ŁUKASZ", "LUKASZ"})
        names.push_back(cp1250(name));
    names.push_back(std::string("AD\x01") + "AM");
    return names;
}

std::vector<baza::RequestRecord> records(std::size_t count, unsigned seed)
{
    const std::vector<std::string> names = firstNames();
    std::mt19937 random(seed);
    std::vector<baza::RequestRecord> result;
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(makeRecord(names[random() % names.size()], cp1250("NOWAK") + std::to_string(i), "2001-02-03",
                                    cp1250("SP Łódź ") + std::to_string(random() % 7), std::to_string(i)));
    return result;
}

platform::ReportRow textsOf(const baza::RequestRecord& record)
{
    return {platform::fromStored(baza::fieldText(record.firstName)),
            platform::fromStored(baza::fieldText(record.lastName)),
            platform::fromStored(baza::fieldText(record.birthDate)),
            platform::fromStored(baza::fieldText(record.school)), platform::fromStored(baza::fieldText(record.number))};
}

std::string joined(const platform::ReportRow& row)
{
    return QStringList(row.begin(), row.end()).join(QLatin1Char('|')).toStdString();
}

// The rows and the texts that the view is given must be those of the list of decoded texts sorted with the
// collator, the order of the list before its rows were kept compact.
void expectSameRows(const ListModel& compact, const platform::ReportModel& reference)
{
    ASSERT_EQ(compact.rowCount(), reference.rowCount());
    for (int r = 0; r < compact.rowCount(); ++r) {
        ASSERT_EQ(joined(compact.row(r)), joined(reference.row(r))) << r;
        for (int c = 0; c < 5; ++c) {
            QString expected = reference.row(r)[static_cast<std::size_t>(c)];
            // The view shows the stored birth date as the form's date boxes show a date.
            if (c == 2)
                expected = QLocale().toString(QDate::fromString(expected, QStringLiteral("yyyy-MM-dd")),
                                              platform::shortDateFormat());
            ASSERT_EQ(compact.data(compact.index(r, c), Qt::DisplayRole).toString(), expected) << r << " " << c;
        }
    }
}

} // namespace

TEST(ListModel, OrderIsTheCollatorsStableOrderForWholeFillsBatchesAndSingleRows)
{
    const std::vector<baza::RequestRecord> all = records(3000, 7);
    struct Case
    {
        const char* name;
        std::vector<std::size_t> batchEnds; // where each batch ends; 0 batches means one row at a time
    };
    const Case cases[] = {{"whole file", {3000}}, {"batches", {1, 700, 2999, 3000}}, {"single rows", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListModel compact(nullptr);
        platform::ReportModel reference(nullptr);
        std::size_t start = 0;
        for (const std::size_t end : c.batchEnds) {
            std::vector<platform::ReportRow> batch;
            compact.beginAdding(end - start);
            for (; start < end; ++start) {
                compact.append(start, all[start]);
                batch.push_back(textsOf(all[start]));
            }
            compact.endAdding();
            reference.addRows(std::move(batch));
        }
        for (; c.batchEnds.empty() && start < all.size(); ++start) {
            compact.addRow(start, all[start]);
            reference.addRow(textsOf(all[start]));
        }
        expectSameRows(compact, reference);
    }
}

// Ordered by a column, rows equal there keep the order of first names, both ways; the first name order comes back.
// Surnames by the Polish collation, dates by day, numbers by value with the texts that are no numbers after them,
// schools by the collation with their numbers by value.
TEST(ListModel, ASortByAColumnKeepsTheFirstNameOrderAmongEqualRows)
{
    const std::vector<std::string> names = firstNames();
    const char* surnames[] = {"NOWAK", "ŁUKASIK", "LUKAS", "ŻAK", "ZAK", "ŚLIWA", "SLIWA", "ĄBEL", "ABEL"};
    const char* dates[] = {"2001-02-03", "1999-12-31", "2010-01-01", "2001-02-04"};
    const char* numbers[] = {"10", "9", "100", "", "2", "11"};
    std::mt19937 random(11);
    std::vector<baza::RequestRecord> all;
    for (int i = 0; i < 3000; ++i)
        all.push_back(makeRecord(names[random() % names.size()], cp1250(surnames[random() % std::size(surnames)]),
                                 dates[random() % std::size(dates)], cp1250("SP Łódź ") + std::to_string(random() % 12),
                                 numbers[random() % 6]));
    ListModel model(nullptr);
    model.beginAdding(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        model.append(i, all[i]);
    model.endAdding();
    std::vector<platform::ReportRow> byFirstName;
    for (int r = 0; r < model.rowCount(); ++r)
        byFirstName.push_back(model.row(r));

    QCollator polish{QLocale(QLocale::Polish, QLocale::Poland)};
    QCollator schools = polish;
    schools.setNumericMode(true);
    using Less = std::function<bool(const QString&, const QString&)>;
    const std::pair<int, Less> columns[] = {
        {1, [&](const QString& a, const QString& b) { return polish.compare(a, b) < 0; }},
        {2, [](const QString& a, const QString& b) { return a < b; }},
        {3, [&](const QString& a, const QString& b) { return schools.compare(a, b) < 0; }},
        {4, [](const QString& a, const QString& b) {
             if (a.isEmpty() || b.isEmpty())
                 return !a.isEmpty() && b.isEmpty();
             return a.toLong() < b.toLong();
         }}};
    for (const auto& [column, less] : columns) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE(testing::Message() << "column " << column << ", order " << order);
            model.sort(column, order);
            ASSERT_EQ(model.rowCount(), static_cast<int>(all.size()));
            std::vector<platform::ReportRow> expected = byFirstName;
            const auto at = static_cast<std::size_t>(column);
            std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
                return order == Qt::AscendingOrder ? less(a[at], b[at]) : less(b[at], a[at]);
            });
            for (int r = 0; r < model.rowCount(); ++r)
                ASSERT_EQ(joined(model.row(r)), joined(expected[static_cast<std::size_t>(r)])) << r;
        }
    }
    model.sort(0, Qt::AscendingOrder);
    for (int r = 0; r < model.rowCount(); ++r)
        ASSERT_EQ(joined(model.row(r)), joined(byFirstName[static_cast<std::size_t>(r)])) << r;
}

TEST(ListModel, EmptyingAndRefillingGivesTheSameRows)
{
    const std::vector<baza::RequestRecord> all = records(200, 3);
    ListModel model(nullptr);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    for (int fill = 0; fill < 2; ++fill) {
        model.clear();
        EXPECT_EQ(model.rowCount(), 0);
        model.beginAdding();
        for (std::size_t i = 0; i < all.size(); ++i)
            model.append(i, all[i]);
        // Appended rows are not shown before the sort.
        EXPECT_EQ(model.rowCount(), 0);
        model.endAdding();
    }
    platform::ReportModel reference(nullptr);
    std::vector<platform::ReportRow> texts;
    for (const auto& record : all)
        texts.push_back(textsOf(record));
    reference.setRows(texts);
    expectSameRows(model, reference);
    EXPECT_EQ(resets.count(), 4);
}

TEST(ListModel, SingleRowIsInsertedSoTheCurrentRowStays)
{
    ListModel model(nullptr);
    model.beginAdding();
    model.append(0, makeRecord("ADAM", "A", "2000-01-01", "SP", "1"));
    model.append(1, makeRecord("ZOFIA", "Z", "2000-01-01", "SP", "2"));
    model.endAdding();
    platform::ReportView view("ListView1", &model, nullptr);
    view.makeCurrent(1);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.addRow(2, makeRecord("EWA", "E", "2000-01-01", "SP", "3"));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model.row(1)[0], "EWA");
    EXPECT_EQ(view.currentRow(), 2);
    EXPECT_EQ(model.row(view.currentRow())[0], "ZOFIA");
    EXPECT_TRUE(view.selectionModel()->isRowSelected(2, {}));
}

TEST(ListModel, KnownPositionIsTheLastRecordUnderTheKeyOfAWholeFile)
{
    const std::string school = cp1250("SP Łódź");
    const std::vector<baza::RequestRecord> file = {
        makeRecord("ADAM", "NOWAK", "2000-01-01", school, "1"), makeRecord("EWA", "NOWAK", "2000-01-01", school, "2"),
        makeRecord("ADAM", "NOWAK", "2000-01-01", school, "3"), makeRecord("ADAM", "NOWAK", "2000-01-02", school, "4")};
    ListModel model(nullptr);
    model.beginAdding();
    for (std::size_t i = 0; i < file.size(); ++i)
        model.append(i, file[i]);
    model.endAdding();
    // Rows: ADAM 1, ADAM 3, ADAM 4, EWA 2.
    ASSERT_EQ(model.row(0)[4], "1");
    EXPECT_EQ(model.knownPosition(0), std::nullopt);
    model.setWholeFile(true);
    const std::pair<int, std::uint64_t> expected[] = {{0, 2}, {1, 2}, {2, 3}, {3, 1}};
    for (const auto& [row, position] : expected)
        EXPECT_EQ(model.knownPosition(row), position) << row;

    EXPECT_EQ(model.key(0).school, school);
    EXPECT_EQ(model.key(2).birthDate, "2000-01-02");
    EXPECT_TRUE(model.holdsKey(0, file[2]));
    EXPECT_FALSE(model.holdsKey(0, file[3]));
    EXPECT_FALSE(model.holdsKey(3, file[0]));

    // A row whose record's place is not known is always looked for by a walk.
    model.addRow(ListModel::noPosition, makeRecord("OLA", "X", "2000-01-01", "SP", "5"));
    EXPECT_EQ(model.knownPosition(4), std::nullopt);
    model.clear();
    model.addRow(0, file[0]);
    EXPECT_EQ(model.knownPosition(0), std::nullopt);
}

// The fold of stored bytes, byte by byte and sixteen at a time, against its meaning taken one character at a time:
// the plain text in lower case without marks (Ł as L), a byte that has no single plain letter left as it is. The
// stored text has exactly its own size on the heap, so that a read past it is caught by the address checker.
TEST(QuickFilterFold, EveryByteAtEveryPositionFoldsAsItsPlainLetter)
{
    const auto foldOne = [](unsigned char plainByte) {
        const QString shown = platform::fromStored(std::string(1, static_cast<char>(plainByte)));
        if (shown.size() != 1)
            return static_cast<char>(plainByte);
        QString plain = shown.normalized(QString::NormalizationForm_D).left(1).toLower();
        if (plain == QStringLiteral("ł"))
            plain = QStringLiteral("l");
        const std::string stored = platform::toStored(plain);
        return stored.size() == 1 ? stored[0] : static_cast<char>(plainByte);
    };
    std::mt19937 random(7);
    // Mostly ASCII texts with a letter of another kind here and there, then texts of any byte, of every length.
    for (int round = 0; round < 600; ++round) {
        const std::size_t size = static_cast<std::size_t>(round % 61);
        std::string plain;
        for (std::size_t i = 0; i < size; ++i) {
            const bool any = round >= 300 || random() % 9 == 0;
            plain.push_back(static_cast<char>(any ? random() % 256 : 0x20 + random() % 0x5f));
        }
        // The text alone, and the text followed by bytes that may be read but are not its own.
        const std::string scrambled = baza::scrambleText(plain);
        const std::vector<char> stored(scrambled.begin(), scrambled.end());
        const std::string_view text(stored.data(), stored.size());
        std::vector<char> followed(scrambled.begin(), scrambled.end());
        for (std::size_t i = 0, after = random() % 20; i < after; ++i)
            followed.push_back(static_cast<char>(random() % 256));
        std::string folded(size, '\0');
        std::string inBlocks((size + 15) / 16 * 16, '\0');
        std::string readingOn((size + 15) / 16 * 16, '\0');
        ASSERT_EQ(QuickFilter::fold(text, folded.data()), size);
        ASSERT_EQ(QuickFilter().foldBlocks(text, inBlocks.data()), size);
        ASSERT_EQ(QuickFilter().foldBlocks(std::string_view(followed.data(), size), readingOn.data(),
                                           followed.data() + followed.size()),
                  size);
        ASSERT_EQ(readingOn.substr(0, size), inBlocks.substr(0, size));
        for (std::size_t i = 0; i < size; ++i) {
            const char expected = foldOne(static_cast<unsigned char>(plain[i]));
            ASSERT_EQ(folded[i], expected)
                << "round " << round << " byte " << i << " of " << size << ": " << int(plain[i] & 0xff);
            ASSERT_EQ(inBlocks[i], expected)
                << "in blocks, round " << round << " byte " << i << " of " << size << ": " << int(plain[i] & 0xff);
        }
    }
}

// Words looked for in a folded field sixteen places at a time, against the library's search: at the text's first and
// last place, across a block's end, longer than the text, and never in the bytes that follow the text in memory
// (here the word itself, right after the text's end).
TEST(QuickFilterWords, AWordIsFoundWhereItStandsInTheTextAndNowhereElse)
{
    std::mt19937 random(5);
    const std::string letters = "abzd";
    for (int round = 0; round < 3000; ++round) {
        const std::size_t size = static_cast<std::size_t>(random() % 70);
        std::string word;
        for (std::size_t i = 0, wordSize = 1 + random() % 5; i < wordSize; ++i)
            word.push_back(letters[random() % letters.size()]);
        std::string text;
        for (std::size_t i = 0; i < size; ++i)
            text.push_back(letters[random() % letters.size()]);
        if (round % 3 == 0 && word.size() <= size) {
            // The word at a chosen place, the text's last one among them.
            const std::size_t at = round % 2 ? size - word.size() : random() % (size - word.size() + 1);
            text.replace(at, word.size(), word);
        }
        // What follows the text in memory: the word again, then more bytes to read.
        const std::string memory = text + word + std::string(QuickFilter::readPastText, 'z');
        const QuickFilter filter(QString::fromLatin1(word));
        std::uint64_t missing = filter.allWords();
        const bool found = filter.findWords(std::string_view(memory.data(), size), missing);
        ASSERT_EQ(found, text.find(word) != std::string::npos) << "\"" << word << "\" in \"" << text << "\"";
        ASSERT_EQ(missing, found ? 0u : 1u);
    }
    // Several words: each found one is taken off, whichever field holds it.
    const QuickFilter words(QStringLiteral("zd ab dd"));
    std::uint64_t missing = words.allWords();
    const std::string first = "xxxxxxxxxxxxxxxabzzzzzzzzzzzzzzz" + std::string(QuickFilter::readPastText, 'd');
    EXPECT_FALSE(words.findWords(std::string_view(first.data(), 32), missing));
    EXPECT_EQ(missing, 0b101u);
    const std::string second = "zzzzzzzzzzzzzzzzdd" + std::string(QuickFilter::readPastText, 'd');
    EXPECT_TRUE(words.findWords(std::string_view(second.data(), 18), missing));
}

// A list long enough to be filtered on two threads shows exactly the rows that match one by one, in the list's
// order, as entries in the order added; a filter that lets every row through leaves the view as it was.
TEST(ListModel, AFilterOverALongListShowsTheRowsThatMatchOneByOne)
{
    const std::vector<baza::RequestRecord> file = records(20000, 11);
    std::vector<std::string> applicants;
    for (std::size_t i = 0; i < file.size(); ++i)
        applicants.push_back(baza::scrambleText(i % 5 ? cp1250("Matka, ul. Żółta") : cp1250("Ojciec")));
    const auto applicantAt = [&](std::uint32_t position) { return std::string_view(applicants[position]); };
    ListModel model(nullptr);
    model.beginAdding();
    for (std::size_t i = 0; i < file.size(); ++i)
        model.append(i, file[i]);
    model.endAdding();
    platform::ReportView view("ListView1", &model, nullptr);
    view.makeCurrent(123);
    const std::vector<int> allRows = model.entryRows();

    // Every row holds "sp" (its school): nothing in the view moves.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setFilter(QuickFilter(QStringLiteral("sp")), applicantAt);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_TRUE(model.filtered());
    EXPECT_EQ(model.rowCount(), 20000);
    EXPECT_EQ(view.currentRow(), 123);
    EXPECT_EQ(model.entryRows(), allRows);

    // Typed on, and words typed anew: each time the rows that match, one by one.
    // More words than are counted one bit each are matched over the whole row at once, and find what their three
    // words alone find.
    const QString manyWords = QStringLiteral("sp ").repeated(70) + QStringLiteral("lodz 3");
    std::map<QString, std::vector<int>> shown;
    for (const QString& typed : {QStringLiteral("sp lodz 3"), QStringLiteral("sp lodz 3 zolta"),
                                 QStringLiteral("nowak1 ojciec"), QStringLiteral("zofia 19"), manyWords}) {
        const QuickFilter filter(typed);
        model.setFilter(filter, applicantAt);
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < file.size(); ++i)
            if (filter.matches({file[i].firstName.stored(), file[i].lastName.stored(), file[i].number.stored(),
                                file[i].school.stored(), applicants[i]}))
                expected.push_back(i);
        ASSERT_EQ(model.rowCount(), static_cast<int>(expected.size())) << typed.toStdString();
        ASSERT_GT(expected.size(), 0u) << typed.toStdString();
        // Entries in the order added, each at the row that shows it; the rows in the order of the full list.
        const std::vector<int> rows = model.entryRows();
        for (std::size_t entry = 0; entry < expected.size(); ++entry) {
            EXPECT_EQ(model.entryPosition(static_cast<int>(entry)), expected[entry]);
            EXPECT_EQ(model.row(rows[entry])[4], QString::number(expected[entry]));
        }
        for (int row = 1; row < model.rowCount(); ++row)
            EXPECT_LT(allRows[model.row(row - 1)[4].toUInt()], allRows[model.row(row)[4].toUInt()]);
        shown[typed] = rows;
    }
    EXPECT_EQ(shown[manyWords], shown[QStringLiteral("sp lodz 3")]);
    model.setFilter(QuickFilter(QString()), applicantAt);
    EXPECT_FALSE(model.filtered());
    EXPECT_EQ(model.rowCount(), 20000);
}
