#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/text_codec.h"
#include "support/typing.h"

using namespace platform;

TEST(TextCodec, RoundTripAndDropsWhatCannotBeStored)
{
    const QString polish = QStringLiteral("ĄĆĘŁŃÓŚŹŻąćęłńóśźż");
    const std::string bytes = toStored(polish);
    EXPECT_EQ(bytes, "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF");
    EXPECT_EQ(fromStored(bytes), polish);
    EXPECT_EQ(toStored(QStringLiteral("a€b😀c日")), "a\x80"
                                                   "bc");
    EXPECT_EQ(toStored(QStringLiteral("Ñ")), "");
}

TEST(EditBox, UpperCasesAndDropsUnstorableBeforeTheChangeHandler)
{
    EditBox box("Edit1", 20, true, nullptr);
    QStringList seen;
    QObject::connect(&box, &QLineEdit::textChanged, [&](const QString& text) { seen.append(text); });
    testing_support::typeText(&box, QStringLiteral("ał"));
    EXPECT_EQ(box.text(), QStringLiteral("AŁ"));
    EXPECT_EQ(seen, (QStringList{"A", QStringLiteral("AŁ")}));
    box.setText(QStringLiteral("żółw日"));
    EXPECT_EQ(box.text(), QStringLiteral("ŻÓŁW"));
    box.clear();
    box.insert(QStringLiteral("x\ty"));
    EXPECT_EQ(box.text(), "XY");
}

TEST(MemoBox, LineBreaksCountTwoAndAreStoredAsCrLf)
{
    MemoBox memo("Memo1", 10, nullptr);
    memo.setStoredText(QStringLiteral("abc\r\ndef"));
    EXPECT_EQ(memo.toPlainText(), "abc\ndef");
    EXPECT_EQ(memo.storedText(), "abc\r\ndef"); // 8 stored characters
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, "ghi");
    EXPECT_EQ(memo.storedText(), "abc\r\ndefgh");
    memo.setPlainText("");
    memo.insertPlainText(QStringLiteral("123456789\n"));
    EXPECT_EQ(memo.storedText(), "123456789"); // the break would make 11
}

TEST(ChoiceBox, ReplacingEntriesLeavesNothingChosen)
{
    ChoiceBox box("ComboBox1", nullptr);
    box.replaceItems({"A", "B"});
    EXPECT_EQ(box.currentIndex(), -1);
    box.setCurrentIndex(1);
    box.replaceItems({"A", "B", "C"});
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentText(), "");
    EXPECT_EQ(box.items(), (QStringList{"A", "B", "C"}));
}

TEST(ReportModel, WholeListAndSingleRowsGiveTheSameOrder)
{
    // The order of the Polish alphabet (Ł after L, Ś after S) is checked in the Polish run of the tests.
    if (QLocale().language() != QLocale::Polish)
        GTEST_SKIP() << "Polish order only";
    ReportModel whole(nullptr);
    ReportModel single(nullptr);
    std::vector<ReportRow> rows;
    const QStringList names{"ŻANETA", "ZOFIA", "ŚWIATOSŁAW", "SARA", "ŁUCJA", "LUCYNA", "ADAM", "ĄDAM", "ADAM"};
    for (int i = 0; i < names.size(); ++i)
        rows.push_back({names[i], QString::number(i), "", "", ""});
    for (const auto& row : rows)
        single.addRow(row);
    whole.setRows(rows);
    QStringList order;
    for (int i = 0; i < whole.rowCount(); ++i) {
        order.append(whole.row(i)[0] + whole.row(i)[1]);
        EXPECT_EQ(whole.row(i), single.row(i));
    }
    EXPECT_EQ(order, (QStringList{"ADAM6", "ADAM8", "ĄDAM7", "LUCYNA5", "ŁUCJA4", "SARA3", "ŚWIATOSŁAW2", "ZOFIA1",
                                  "ŻANETA0"}));

    // A batch added to rows already listed lands where single additions would have put it.
    ReportModel batch(nullptr);
    batch.setRows({rows.begin(), rows.begin() + 4});
    batch.addRows({rows.begin() + 4, rows.end()});
    ASSERT_EQ(batch.rowCount(), single.rowCount());
    for (int i = 0; i < batch.rowCount(); ++i)
        EXPECT_EQ(batch.row(i), single.row(i)) << i;
}

TEST(PageControl, OnlyTheUsersChangesAreReported)
{
    PageControl pages("PageControl1", nullptr);
    pages.addTab(new QWidget, "a");
    pages.addTab(new QWidget, "b");
    int reported = 0;
    QObject::connect(&pages, &PageControl::userChanged, [&](int) { ++reported; });
    pages.setActivePage(1);
    EXPECT_EQ(reported, 0);
    pages.show();
    QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(0).center());
    EXPECT_EQ(pages.currentIndex(), 0);
    EXPECT_EQ(reported, 1);
}

TEST(PathLabel, ANarrowLabelCutsThePathInTheMiddleAndKeepsItWhole)
{
    platform::PathLabel label;
    const QString path = QStringLiteral("Baza : /srv/poradnia/wspolny/dane/rejestr/2026.dbx");
    label.setText(path);
    label.resize(label.fontMetrics().horizontalAdvance(path) + 20, 30);
    EXPECT_EQ(label.shownText(), path);

    label.resize(label.fontMetrics().horizontalAdvance(path) / 2, 30);
    const QString shown = label.shownText();
    EXPECT_LT(shown.size(), path.size());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Baza : /"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("2026.dbx"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // The text, which a screen reader reads and the tests compare, stays whole.
    EXPECT_EQ(label.text(), path);
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), label.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&label, &tip);
    EXPECT_EQ(label.toolTip(), path);
}
