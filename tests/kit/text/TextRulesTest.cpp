#include "kit/text/TextRules.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(TextRules, GraphemesTrimAndFold) {
    EXPECT_EQ(text::graphemeCount(u"e\u0301t\u00e9 👍🏽"), 5);
    EXPECT_EQ(text::graphemePrefix(u"👍🏽ab", 2), QStringLiteral("👍🏽a"));
    EXPECT_EQ(text::trimmed(u"\u00a0\n\t x y \u2028"), QStringLiteral("x y"));
    EXPECT_TRUE(text::isBlank(u" \n\u202f"));
    EXPECT_EQ(text::folded(u"Français"), QStringLiteral("francais"));
    EXPECT_EQ(text::folded(u"ESPAÑOL"), QStringLiteral("espanol"));
    EXPECT_TRUE(text::canonicallyEqual(u"e\u0301", u"\u00e9"));
}

TEST(TextRules, FlatFormIgnoresSpacingAndNeverFindsAnEmptyText) {
    EXPECT_EQ(text::flattened(u"  Il\n fait\t\tbeau \u2028"), QStringLiteral("Il fait beau"));
    EXPECT_TRUE(text::flatContains(u"Il  fait\nbeau.", u"fait beau"));
    EXPECT_TRUE(text::flatContains(u"un cafe\u0301", u"café"));
    EXPECT_FALSE(text::flatContains(u"Il fait beau", u" \n "));
}
