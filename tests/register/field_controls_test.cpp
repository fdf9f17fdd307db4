// The controls of the fourteen fields on the add, show/change and search pages are those that the table of the
// fields' presentation names, each under its caption and taking as many characters as the table says.
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "session/field_presentation.h"
#include "support/register_window_test.h"

using namespace testing_support;

namespace {

using FieldControlsTest = RegisterWindowTest;

} // namespace

TEST_F(FieldControlsTest, EachFieldsControlStandsUnderItsCaptionWithItsLimit)
{
    QMap<const QWidget*, QString> captionOf;
    for (const QLabel* label : w.registerWindow->findChildren<QLabel*>())
        if (label->buddy())
            captionOf.insert(label->buddy(), label->text());

    const struct
    {
        session::FieldPage page;
        const char* sheet;
    } pages[] = {
        {session::FieldPage::Add, "TabSheet1"},
        {session::FieldPage::Show, "TabSheet5"},
        {session::FieldPage::Search, "TabSheet4"},
    };
    int checked = 0;
    for (const auto& p : pages) {
        const QWidget* page = control(p.sheet);
        ASSERT_NE(page, nullptr);
        for (const session::FieldPresentation& shown : session::presentedFields) {
            const char* name = session::controlName(shown.field, p.page);
            if (!name)
                continue;
            SCOPED_TRACE(name);
            // On its own page, and only one control of that name in the window.
            const QList<QWidget*> named = w.registerWindow->findChildren<QWidget*>(QString::fromLatin1(name));
            ASSERT_EQ(named.size(), 1);
            QWidget* box = named.first();
            EXPECT_TRUE(page->isAncestorOf(box));
            const QString caption = p.page == session::FieldPage::Search ? session::searchLabel(shown.field)
                                                                         : session::fieldLabel(shown.field);
            EXPECT_EQ(captionOf.value(box), caption);
            if (auto* line = qobject_cast<QLineEdit*>(box)) {
                EXPECT_EQ(line->maxLength(), session::typedLimit(shown.field));
            }
            if (auto* memo = qobject_cast<platform::MemoBox*>(box)) {
                EXPECT_EQ(memo->maxStored(), session::typedLimit(shown.field));
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2 * 14 + 6);
}
