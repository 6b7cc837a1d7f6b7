/*
 * Checks how a text is cut into words for following speech, and into paragraphs for showing
 * progress. Offsets and lengths are in UTF-16 units, as in QString, and the word lookup, the
 * progress and the wave bars share that scale.
 */
#include "kit/models/Paragraphs.h"
#include "kit/models/SpokenText.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(SpokenText, WordsRangesAndSpokenWord) {
    const SpokenText spoken(QStringLiteral("Bonjour,  le monde"));
    EXPECT_EQ(spoken.length, 18);
    EXPECT_EQ(spoken.words, (std::vector<SpokenText::Word>{{QStringLiteral("Bonjour,"), 0, 8},
                                                           {QStringLiteral("le"), 10, 2},
                                                           {QStringLiteral("monde"), 13, 5}}));
    // An offset in a gap belongs to the word before it, so 9 gives word 0. Past the end the last
    // word stays, and a negative offset has none.
    const std::pair<qsizetype, std::optional<std::size_t>> offsets[] = {{0, 0}, {9, 0}, {10, 1}, {12, 1}, {13, 2}, {40, 2}, {-1, std::nullopt}};
    for (const auto& [offset, index] : offsets)
        EXPECT_EQ(spoken.wordIndex(offset), index) << offset;
    EXPECT_EQ(SpokenText(QStringLiteral("   ")).wordIndex(1), std::nullopt);

    const SpokenText emoji(QStringLiteral("a 👍 b\u202f!"));
    // The emoji takes two units, and the narrow no-break space separates "!" from "b" as a word of
    // its own.
    EXPECT_EQ(emoji.length, 8);
    ASSERT_EQ(emoji.words.size(), 4u);
    EXPECT_EQ(emoji.words[1].length, 2);
    EXPECT_EQ(emoji.words[3].text, QStringLiteral("!"));
}

TEST(SpokenText, ProgressAndWave) {
    const SpokenText spoken(QStringLiteral("Bonjour,  le monde"));
    EXPECT_EQ(spoken.progress(-3), 0.0);
    EXPECT_EQ(spoken.progress(99), 1.0);
    // An empty text has length 0, so the division must be avoided.
    EXPECT_EQ(SpokenText(QString()).progress(3), 0.0);
    EXPECT_EQ(SpokenText(QString()).wave(5), std::vector<double>(5, 0.05));
    EXPECT_TRUE(spoken.wave(0).empty());
    const auto bars = spoken.wave(18);
    // Bar 8 stands at 8.5, between "Bonjour," (ends at 8) and "le" (starts at 10).
    EXPECT_EQ(bars[8], 0.05);
    // With 18 bars for 18 units, bar i samples i + 0.5. Bars 8, 9 and 12 fall on spaces and may
    // drop to the floor of 0.05; the others lie in words and reach at least 0.12.
    for (std::size_t i = 0; i < bars.size(); ++i) {
        EXPECT_GE(bars[i], 0.05);
        EXPECT_LE(bars[i], 1.0);
        if (i != 8 && i != 9 && i != 12)
            EXPECT_GE(bars[i], 0.12) << i;
    }
    // The same text must give the same bars, or the wave would flicker when redrawn.
    EXPECT_EQ(spoken.wave(18), bars);
}

TEST(Paragraphs, SplitCountAndLabel) {
    EXPECT_EQ(Paragraphs::split(u"  Un.\r\n\r\n   \nDeux.\u2029 Trois. "),
              (QStringList{QStringLiteral("Un."), QStringLiteral("Deux."), QStringLiteral("Trois.")}));
    // The flag says whether the text is complete; if not, the last paragraph is still being
    // written and does not count.
    EXPECT_EQ(Paragraphs::finishedCount(u"a\nb\nc", true), 3);
    EXPECT_EQ(Paragraphs::finishedCount(u"a\nb\nc", false), 2);
    EXPECT_EQ(Paragraphs::finishedCount(u"", false), 0);
    // The label names the paragraph in progress, finished + 1, capped at the total and never below
    // 1.
    EXPECT_EQ(Paragraphs::progressLabel(0, 3), QStringLiteral("Paragraphe 1 sur 3"));
    EXPECT_EQ(Paragraphs::progressLabel(3, 3), QStringLiteral("Paragraphe 3 sur 3"));
    EXPECT_EQ(Paragraphs::progressLabel(0, 0), QStringLiteral("Paragraphe 1 sur 1"));
}
