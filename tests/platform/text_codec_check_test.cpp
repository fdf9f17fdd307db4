#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "support/recording_dialogs.h"

using namespace testing_support;

// Without the codec every stored text would show blank: the program must say so and end instead.
TEST(StoredTextCodec, IsCheckedAndAMissingOneIsSaidInAnErrorBox)
{
    RecordingDialogs dialogs;
    EXPECT_TRUE(platform::checkStoredTextCodec(dialogs));
    EXPECT_TRUE(dialogs.boxes.empty());

    EXPECT_FALSE(platform::checkStoredTextCodec(dialogs, "no-such-codec-1250"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, "error");
    EXPECT_TRUE(dialogs.boxes[0].text.contains("no-such-codec-1250"));
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("Program zostanie zamknięty.")));
}
