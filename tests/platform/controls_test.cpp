/*
 * Drives the form controls and the text conversion under them as a page or a user would, by calls,
 * keys and clicks, and checks what is shown against what would be stored. The edit and memo boxes
 * are tested on letters that have no byte in the stored encoding and on lengths counted in stored
 * characters. The report list is tested in two halves: the order of rows on ReportModel, the drawn
 * pixels on a ReportView over a plain QStandardItemModel. Each test builds the objects it needs.
 */
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStandardItemModel>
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
    // The emoji is two UTF-16 units and must vanish whole, while the euro sign has a byte of its
    // own, 0x80. The literal is split because \x80bc would be read as one hex escape.
    EXPECT_EQ(toStored(QStringLiteral("a€b😀c日")), "a\x80"
                                                   "bc");
    // Ñ is U+00D1, but the stored byte 0xD1 means Ń, so it must be dropped rather than passed on
    // by its code.
    EXPECT_EQ(toStored(QStringLiteral("Ñ")), "");
}

TEST(EditBox, UpperCasesAndDropsUnstorableBeforeTheChangeHandler)
{
    EditBox box("Edit1", 20, true, nullptr);
    QStringList seen;
    QObject::connect(&box, &QLineEdit::textChanged, [&](const QString& text) { seen.append(text); });
    testing_support::typeText(&box, QStringLiteral("ał"));
    EXPECT_EQ(box.text(), QStringLiteral("AŁ"));
    // One signal for each key, with the text already in upper case: the handler does not see the
    // raw letters.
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
    // The stored text takes 3 + 2 + 3 = 8 of the 10 characters, so g and h fit and i is refused.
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
    // A plain QComboBox chooses its first entry when it is filled while empty; here the choice is
    // left to the user.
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
    // The number in the second cell tells the two ADAM rows apart: equal names must keep the order
    // they came in, 6 before 8. Sorting by character codes would put ĄDAM behind ZOFIA.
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
    // All five rows of the batch, ŁUCJA to the last ADAM, belong before the four already listed,
    // so merely appending them would fail.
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
    // Page 1 is current, so a click on tab 0 is a real change; the control is shown first so that
    // the tab has a place to click.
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

// A report list's cells as drawn: the selected row in the selection's colour also without the focus, a row's own
// text colour, grid lines, and a text too wide for its column cut inside it rather than drawn over the next one.
TEST(ReportView, CellsShowSelectionColoursGridAndTextsCutToTheirColumn)
{
    // Each row serves one check: 0 is selected, 1 has its own text colour, 2 has 60 wide letters
    // in an 80-pixel column beside an empty cell, where a stray mark would show.
    QStandardItemModel model(3, 2);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            model.setItem(row, column, new QStandardItem(QStringLiteral("AB")));
    model.item(1, 0)->setForeground(QColor(150, 0, 0));
    model.item(2, 0)->setText(QString(60, QLatin1Char('W')));
    model.item(2, 1)->setText(QString());
    platform::ReportView view(QStringLiteral("List"), &model, nullptr);
    view.resize(400, 200);
    view.setColumnWidth(0, 80);
    view.setColumnWidth(1, 200);
    view.makeCurrent(0);
    QLineEdit elsewhere;
    elsewhere.setFocus();
    const QImage image = view.viewport()->grab().toImage();
    const QRect selected = view.visualRect(model.index(0, 1));
    const QRect red = view.visualRect(model.index(1, 0));
    const QRect cut = view.visualRect(model.index(2, 0));
    const QRect next = view.visualRect(model.index(2, 1));

    const QColor highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
    // Three pixels in from the right edge misses both the grid line and the short text at the
    // left.
    EXPECT_EQ(image.pixelColor(selected.right() - 3, selected.center().y()), highlight);
    EXPECT_EQ(image.pixelColor(cut.right(), cut.center().y()), QColor(0xd8, 0xd8, 0xd8));
    EXPECT_EQ(image.pixelColor(cut.center().x(), cut.bottom()), QColor(0xd8, 0xd8, 0xd8));

    // The coloured row's text: reddish pixels, none of the plain text's colour.
    int reddish = 0;
    for (int x = red.left(); x < red.right(); ++x)
        for (int y = red.top(); y < red.bottom(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // The row's colour is (150, 0, 0): over white, a pixel that the smoothed text half
            // covers is about (203, 128, 128), red ahead by 75.
            reddish += pixel.red() > pixel.green() + 40 ? 1 : 0;
            EXPECT_FALSE(pixel.red() < 60 && pixel.green() < 60) << x << "," << y;
        }
    EXPECT_GT(reddish, 0);

    // The long text marks its own cell and not a pixel of the empty one beside it.
    int marked = 0;
    for (int x = cut.left(); x < cut.right(); ++x)
        marked += image.pixelColor(x, cut.center().y()).lightness() < 128 ? 1 : 0;
    EXPECT_GT(marked, 0);
    // The loops stop short of the grid lines at the right and bottom edges; ASSERT ends the test
    // at the first wrong pixel instead of reporting thousands.
    for (int x = next.left() + 1; x < next.right(); ++x)
        for (int y = next.top(); y < next.bottom(); ++y)
            ASSERT_EQ(image.pixelColor(x, y), view.palette().color(QPalette::Base)) << x << "," << y;
}
