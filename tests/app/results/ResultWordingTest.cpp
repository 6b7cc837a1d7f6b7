/*
 * Fixes the French wording and the size limits of the result views, along with the plan that
 * guides a rewrite in progress. The functions are called with plain values, so no widget is built.
 * RewritePlan compares the paragraphs of the source with those received so far and derives the
 * progress label, placeholders and pairing from the two counts.
 */
#include "results/ResultWording.h"

#include "results/RewritePlan.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ResultWording, CharacterHeaderGroupsThousandsWithANarrowNoBreakSpace) {
    const QChar nnbsp(0x202F);
    EXPECT_EQ(ResultWording::characterHeader(QString(1234, 'a')),
              QString("Ton texte · 1") + nnbsp + "234 caractères");
    // The accent is a separate code point, so the string has four UTF-16 units but three
    // characters as a reader sees them.
    EXPECT_EQ(ResultWording::characterHeader(u"e\u0301té"), "Ton texte · 3 caractères")
        << "counted in user-perceived characters";
}

// The singular is used for 1, while 0 takes the plural. Positions come in counted from zero and
// are shown from one, so index 3 of 4 reads "4 sur 4".
TEST(ResultWording, CountsAndPositions) {
    EXPECT_EQ(ResultWording::corrections(1), "1 correction");
    EXPECT_EQ(ResultWording::corrections(0), "0 corrections");
    EXPECT_EQ(ResultWording::corrections(12), "12 corrections");
    EXPECT_EQ(ResultWording::reviewHeader(1), "Ton texte · 1 correction");
    EXPECT_EQ(ResultWording::ofCount(3, 4), "4 sur 4");
    EXPECT_EQ(ResultWording::correctionPosition(0, 4), "Correction 1 sur 4");
    EXPECT_EQ(ResultWording::rulePosition(0, 3), "Règle 1 sur 3");
}

// Punctuation is not counted: "Salut, toi." has 2 words and a lone ellipsis has 0.
TEST(ResultWording, WordCountTakesTheNounOnTheFirstCountOnly) {
    EXPECT_EQ(ResultWording::wordCountLabel(u"Bonjour", u"un deux trois"), "1 mot → 3");
    EXPECT_EQ(ResultWording::wordCountLabel(u"Salut, toi.", u"a b c d"), "2 mots → 4");
    EXPECT_EQ(ResultWording::wordCountLabel(u"", u"…"), "0 mots → 0");
}

// The expected values fit limit - 296 for the list and limit - 256 for the column, both held
// between 220 and 470. At 500 the list would be 204 and is raised to 220, while the column is
// still 244.
TEST(ResultWording, ListAndColumnHeightsAtTheirClamps) {
    const std::tuple<qreal, qreal, qreal> cases[] = {
        // limit, list, column
        {720, 424, 464}, {600, 304, 344}, {500, 220, 244}, {400, 220, 220}, {320, 220, 220}, {2000, 470, 470},
    };
    for (const auto& [limit, list, column] : cases) {
        EXPECT_EQ(ResultWording::listHeight(limit), list) << limit;
        EXPECT_EQ(ResultWording::columnHeight(limit), column) << limit;
    }
}

TEST(ResultWording, LanguageAndStyleCaptions) {
    EXPECT_EQ(ResultWording::inLanguage("Traduction", Language::english), "Traduction · anglais");
    EXPECT_EQ(ResultWording::inLanguage("Traduction", std::nullopt), "Traduction");
    EXPECT_EQ(ResultWording::rephraseTitle(RephraseStyle::warm), "Reformulation · plus chaleureux");
}

TEST(RewritePlan, ProgressPlaceholdersAndPairingByStage) {
    // Three paragraphs: the empty line between the first two does not count as one.
    const QString source = "Un.\n\nDeux.\nTrois.";
    struct Case {
        const char* name;
        QString result;
        ResultStage stage;
        std::optional<QString> progress;
        double ratio;
        qsizetype blocks;
        bool pairs;
    };
    // While writing, the last paragraph received counts as unfinished: two of three give "2 sur
    // 3", a ratio of 1/3 and 3 - 2 = 1 placeholder. Five received are held to "3 sur 3" and a
    // ratio of 1, still with one placeholder. Pairing needs the ready stage and equal counts, so 4
    // against 3 stays unpaired.
    const Case cases[] = {
        {"pending", "", ResultStage::pending, "Paragraphe 1 sur 3", 0, 3, false},
        {"two written", "One.\nTwo.", ResultStage::writing, "Paragraphe 2 sur 3", 1.0 / 3, 1, false},
        {"more than the source", "1\n2\n3\n4\n5", ResultStage::writing, "Paragraphe 3 sur 3", 1, 1, false},
        {"ready, paired", "One.\nTwo.\nThree.", ResultStage::ready, std::nullopt, 0, 0, true},
        {"ready, unpaired", "1\n2\n3\n4", ResultStage::ready, std::nullopt, 0, 0, false},
    };
    for (const Case& c : cases) {
        const RewritePlan plan = RewritePlan::make(source, c.result, c.stage, 720);
        EXPECT_EQ(plan.progressLabel, c.progress) << c.name;
        EXPECT_DOUBLE_EQ(plan.progressRatio, c.ratio) << c.name;
        EXPECT_EQ(plan.placeholderBlocks, c.blocks) << c.name;
        EXPECT_EQ(plan.pairs, c.pairs) << c.name;
    }
    EXPECT_EQ(RewritePlan::make("Sans saut", "", ResultStage::pending, 720).progressLabel,
              "Paragraphe 1 sur 1");
    EXPECT_EQ(RewritePlan::make(source, "", ResultStage::pending, 400).columnHeight, 220);
}

TEST(RewritePlan, HoverAndTheParagraphTheLinkReads) {
    ParagraphHover hover;
    // Entering paragraph 2 can be reported before leaving paragraph 1, so leave() clears the hover
    // only when it names the paragraph currently hovered.
    hover.enter(1);
    hover.enter(2);
    hover.leave(1);
    EXPECT_EQ(hover.hovered, 2) << "a late exit from 1 leaves 2 hovered";
    hover.leave(2);
    EXPECT_FALSE(hover.hovered);

    // Four paragraphs against three cannot be matched, so hovering focuses only when the flag is
    // passed as true, and equal indexes on both sides are not highlighted together.
    const RewritePlan unpaired = RewritePlan::make("a\nb\nc", "1\n2\n3\n4", ResultStage::ready, 720);
    EXPECT_FALSE(unpaired.hoverFocuses(false));
    EXPECT_TRUE(unpaired.hoverFocuses(true));
    EXPECT_FALSE(unpaired.isHighlighted(1, 1));
    const RewritePlan paired = RewritePlan::make("a\nb\nc", "1\n2\n3", ResultStage::ready, 720);
    EXPECT_TRUE(paired.hoverFocuses(false));
    EXPECT_TRUE(paired.isHighlighted(1, 1));

    EXPECT_EQ(listenLinkText(true, ResultStage::ready, 3, false), "Écouter ce paragraphe");
    EXPECT_EQ(listenLinkText(true, ResultStage::ready, 3, true), "Arrêter la lecture");
    // No text means no link: this happens when there is no voice and also while the result is
    // still being written.
    EXPECT_FALSE(listenLinkText(false, ResultStage::ready, 3, false)) << "no voice for the language";
    EXPECT_FALSE(listenLinkText(true, ResultStage::writing, 3, false));
}

} // namespace
} // namespace corvane
