#include <gtest/gtest.h>

#include <set>
#include <string>

#include "session/field_presentation.h"

using session::FieldPage;
using session::FieldPresentation;
using session::presentedFields;

TEST(FieldPresentation, EveryFieldIsPresentedOnce)
{
    std::set<baza::Field> fields;
    for (const FieldPresentation& shown : presentedFields) {
        EXPECT_TRUE(fields.insert(shown.field).second) << baza::fieldInfo(shown.field).id << " twice";
        EXPECT_EQ(presentedFields[session::shownIndex(shown.field)].field, shown.field);
    }
    EXPECT_EQ(fields.size(), baza::fieldCount);
}

// The window holds the add, show/change and search pages at once, and the tests and the layout find the controls by
// their names: no name may stand for two controls, on one page or across them.
TEST(FieldPresentation, ControlNamesAreUniquePerPageAndAcrossThePages)
{
    const struct
    {
        FieldPage page;
        std::size_t named;
    } pages[] = {{FieldPage::Add, baza::fieldCount}, {FieldPage::Show, baza::fieldCount}, {FieldPage::Search, 6}};
    std::set<std::string> everyName;
    for (const auto& p : pages) {
        std::set<std::string> names;
        for (const FieldPresentation& shown : presentedFields) {
            const char* name = session::controlName(shown.field, p.page);
            if (!name)
                continue;
            EXPECT_TRUE(names.insert(name).second) << name << " twice on one page";
            EXPECT_TRUE(everyName.insert(name).second) << name << " on two pages";
        }
        EXPECT_EQ(names.size(), p.named);
    }
}

TEST(FieldPresentation, CaptionsAgreeWithEachOther)
{
    for (const FieldPresentation& shown : presentedFields) {
        SCOPED_TRACE(std::string(baza::fieldInfo(shown.field).id));
        const QString header = QString::fromUtf8(shown.csvHeader);
        ASSERT_FALSE(header.isEmpty());
        // The page's label is the export's header with the page's colon.
        EXPECT_EQ(session::fieldLabel(shown.field).trimmed(), header + QStringLiteral(" :"));
        // A field searched for is captioned on the search page as on the others.
        EXPECT_EQ(shown.searchName == nullptr, shown.searchLabel == nullptr);
        if (shown.searchLabel) {
            EXPECT_EQ(session::searchLabel(shown.field).trimmed(), header + QStringLiteral(" :"));
        }
        // The list has a caption for each of its columns, and a guest sees the list and nothing else.
        EXPECT_EQ(shown.listColumn >= 0, shown.listCaption != nullptr);
        if (shown.guestSees) {
            EXPECT_GE(shown.listColumn, 0);
        }
    }
}

TEST(FieldPresentation, ListColumnsInTheirOrder)
{
    const QStringList captions = session::listCaptions();
    ASSERT_EQ(captions.size(), session::listColumnCount);
    for (int column = 0; column < session::listColumnCount; ++column) {
        const FieldPresentation& shown = session::presentationOf(session::listedField(column));
        EXPECT_EQ(shown.listColumn, column);
        EXPECT_EQ(captions[column], QString::fromUtf8(shown.listCaption));
    }
}
