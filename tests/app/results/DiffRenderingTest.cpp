/*
 * Pins down how text changes become styled runs for drawing and a flat string for speech.
 * Segments, challenge pieces, a review or a pair of words go in, and the tests compare the run
 * texts first and then the inks, fills and lines of chosen runs. Drawing and speech follow
 * different rules for blanks, so several tests feed the same input to both. Inside a review, the
 * decision on a change picks its runs, while the current index affects nothing but the
 * backgrounds.
 */
#include "results/DiffRendering.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Kind = DiffSegment::Kind;
using Decision = CorrectionReview::Decision;

// Drops the styling so that a test can check how the text is cut into runs before it looks at
// single runs by index.
QStringList texts(const StyledText& runs) {
    QStringList out;
    for (const StyledRun& run : runs)
        out << run.text;
    return out;
}

TEST(DiffRendering, CorrectionDiffRunsAndTheSpaceBetweenADeletionAndItsInsertion) {
    const StyledText runs = DiffRendering::attributed(
        {{Kind::equal, "Il "}, {Kind::deletion, "a"}, {Kind::insertion, "à"}, {Kind::equal, " raison."}});
    // Four segments give five runs, as a space is put between "a" and "à". The check is fatal
    // because the indexes below depend on that count.
    ASSERT_EQ(texts(runs), (QStringList{"Il ", "a", " ", "à", " raison."}));
    EXPECT_EQ(runs[0].foreground, Ink::textBody);
    EXPECT_FALSE(runs[0].background);
    // Compares the whole run at once: text, ink, fill, line, line ink and weight. A change to any
    // of these shows up here.
    EXPECT_EQ(runs[1], (StyledRun{"a", Ink::deletionText, RunFill{Ink::deletionFill}, RunLine::strike,
                                  Ink::deletionText, false}));
    EXPECT_EQ(runs[2], StyledRun::plain(" ")) << "the separating space carries no attribute at all";
    EXPECT_EQ(runs[3].foreground, Ink::insertionText);
    EXPECT_EQ(runs[3].background, RunFill{Ink::insertionFill});
    EXPECT_TRUE(runs[3].bold);
    EXPECT_EQ(runs[3].line, RunLine::none);
}

// The space depends on the order of two neighbours. An insertion followed by a deletion gets none,
// and with two deletions before an insertion it comes after the second one alone: "a", "b", " ",
// "c".
TEST(DiffRendering, SpaceRunOnlyBetweenADeletionAndAFollowingInsertion) {
    struct Case {
        QList<DiffSegment> segments;
        QStringList runs;
    };
    const Case cases[] = {
        {{{Kind::insertion, "x"}, {Kind::deletion, "y"}}, {"x", "y"}},
        {{{Kind::equal, "a "}, {Kind::insertion, "x"}}, {"a ", "x"}},
        {{{Kind::deletion, "a"}, {Kind::deletion, "b"}, {Kind::insertion, "c"}}, {"a", "b", " ", "c"}},
        {{{Kind::insertion, "c"}}, {"c"}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(DiffRendering::attributed(c.segments)), c.runs) << c.runs.join('|').toStdString();
}

TEST(DiffRendering, SpokenDiffTrimsSkipsBlanksAndPrefixesChanges) {
    // Each segment is trimmed, changes get their prefix, and the parts are joined with a comma and
    // a space: "Il " becomes "Il" and " raison." becomes "raison.".
    EXPECT_EQ(
        DiffRendering::spoken(QList<DiffSegment>{
            {Kind::equal, "Il "}, {Kind::deletion, "a"}, {Kind::insertion, "à"}, {Kind::equal, " raison."}}),
        "Il, supprimé : a, ajouté : à, raison.");
    // Both segments hold nothing but white space, so speech drops them and returns an empty string
    // instead of stray commas, while drawing keeps one run for each.
    const QList<DiffSegment> blank{{Kind::equal, "  \n"}, {Kind::insertion, "\t"}};
    EXPECT_EQ(DiffRendering::attributed(blank).size(), 2) << "blank segments are still drawn";
    EXPECT_EQ(DiffRendering::spoken(blank), "");
    EXPECT_EQ(DiffRendering::spoken(QList<DiffSegment>{}), "");
}

TEST(DiffRendering, ChallengeSentenceUnderlinesTheCurrentMistake) {
    // No run is added between the pieces, so the spaces seen here are those already inside the
    // plain text.
    const StyledText runs =
        DiffRendering::challenge({ChallengeQuiz::Plain{"Je "}, ChallengeQuiz::Current{"suis"},
                                  ChallengeQuiz::Plain{" allé."}, ChallengeQuiz::Fixed{"bien"}});
    ASSERT_EQ(texts(runs), (QStringList{"Je ", "suis", " allé.", "bien"}));
    EXPECT_EQ(runs[0].foreground, Ink::textStrong);
    // The current mistake shares its inks with a deletion but is underlined instead of struck
    // through, because the word is still part of the sentence.
    EXPECT_EQ(runs[1], (StyledRun{"suis", Ink::deletionText, RunFill{Ink::deletionFill}, RunLine::underline,
                                  Ink::deletionText, false}));
    EXPECT_EQ(runs[2].foreground, Ink::textStrong);
    EXPECT_TRUE(runs[3].bold);
    EXPECT_EQ(runs[3].foreground, Ink::insertionText);
}

// Builds "Il [a → à] raison." with one change. Its id and its position in items are both 0, and
// the deleted and inserted words are each stored twice with the same value.
CorrectionReview ilARaison(Decision decision, QString deleted = "a", QString inserted = "à") {
    CorrectionReview review;
    review.items = {CorrectionReview::Item{0, deleted, inserted, deleted, inserted, std::nullopt, decision}};
    review.pieces = {CorrectionReview::TextPiece{"Il "}, CorrectionReview::ItemPiece{0},
                     CorrectionReview::TextPiece{" raison."}};
    return review;
}

// A pending change shows both sides with an arrow; an accepted one keeps just the new word and an
// ignored one just the old. Once decided, the change is spoken as part of the sentence, "Il à
// raison.", whereas a pending one splits it into comma-separated parts.
TEST(DiffRendering, ReviewDrawsEachChangeByItsDecision) {
    struct Case {
        Decision decision;
        QStringList runs;
        QString spoken;
    };
    const Case cases[] = {
        {Decision::pending, {"Il ", "a", "  →  ", "à", " raison."}, "Il, supprimé : a, ajouté : à, raison."},
        {Decision::accepted, {"Il ", "à", " raison."}, "Il à raison."},
        {Decision::ignored, {"Il ", "a", " raison."}, "Il a raison."},
    };
    for (const Case& c : cases) {
        const CorrectionReview review = ilARaison(c.decision);
        EXPECT_EQ(texts(DiffRendering::review(review)), c.runs);
        EXPECT_EQ(DiffRendering::spoken(review), c.spoken);
    }
    // Run 1 is the change itself, between the two text pieces. It keeps the body ink, so the
    // dotted underline is what sets it apart from the surrounding text.
    const StyledRun ignored = DiffRendering::review(ilARaison(Decision::ignored))[1];
    EXPECT_EQ(ignored.line, RunLine::dottedUnderline);
    EXPECT_EQ(ignored.lineInk, Ink::textLabel);
    EXPECT_EQ(ignored.foreground, Ink::textBody);
}

// Drawing tests whether a side is empty, speech whether it is blank. A deletion of " " therefore
// still produces a run but is not spoken, though it does split the sentence: "Il, raison." has a
// comma where the change stood.
TEST(DiffRendering, ReviewArrowOnlyBetweenTwoNonEmptySides) {
    EXPECT_EQ(texts(DiffRendering::review(ilARaison(Decision::pending, "", "très "))),
              (QStringList{"Il ", "très ", " raison."}));
    EXPECT_EQ(texts(DiffRendering::review(ilARaison(Decision::pending, "a", ""))),
              (QStringList{"Il ", "a", " raison."}));
    EXPECT_EQ(DiffRendering::spoken(ilARaison(Decision::pending, "", "très ")), "Il, ajouté : très, raison.");
    EXPECT_EQ(DiffRendering::spoken(ilARaison(Decision::pending, " ", "")), "Il, raison.")
        << "a pending change of blanks adds nothing to the spoken text";
    EXPECT_EQ(texts(DiffRendering::review(ilARaison(Decision::pending, " ", ""))),
              (QStringList{"Il ", " ", " raison."}))
        << "a text of spaces is not empty: it is drawn";
}

TEST(DiffRendering, CurrentChangeLaysItsFillsOverTheFocusFill) {
    CorrectionReview review;
    // One change for each decision, giving six runs in this order: "a", the arrow, "à", the space,
    // "b" and "d".
    review.items = {CorrectionReview::Item{0, "a", "à", "a", "à", std::nullopt, Decision::pending},
                    CorrectionReview::Item{1, "b", "", "b", "", std::nullopt, Decision::ignored},
                    CorrectionReview::Item{2, "c", "d", "c", "d", std::nullopt, Decision::accepted}};
    review.pieces = {CorrectionReview::ItemPiece{0}, CorrectionReview::TextPiece{" "},
                     CorrectionReview::ItemPiece{1}, CorrectionReview::ItemPiece{2}};
    const auto backgrounds = [](const CorrectionReview& r) {
        QList<std::optional<RunFill>> out;
        for (const StyledRun& run : DiffRendering::review(r))
            out << run.background;
        return out;
    };
    using F = RunFill;
    // With the pending change current, its two words have their own fill over the focus fill, and
    // the arrow, which has none of its own, takes the focus fill alone. The other runs stay as
    // they were.
    review.currentIndex = 0;
    EXPECT_EQ(backgrounds(review),
              (QList<std::optional<RunFill>>{F{Ink::deletionFill, Ink::focusFill}, F{Ink::focusFill},
                                             F{Ink::insertionFill, Ink::focusFill}, std::nullopt,
                                             std::nullopt, F{Ink::insertionFill}}));
    // The ignored change normally has no background, so when it is current the focus fill stands
    // by itself rather than under another fill.
    review.currentIndex = 1;
    EXPECT_EQ(backgrounds(review),
              (QList<std::optional<RunFill>>{F{Ink::deletionFill}, std::nullopt, F{Ink::insertionFill},
                                             std::nullopt, F{Ink::focusFill}, F{Ink::insertionFill}}));
    review.currentIndex = 2;
    EXPECT_EQ(backgrounds(review).last(), (F{Ink::insertionFill, Ink::focusFill}));
    // This list has the accepted change as current and the next one has the pending change, with
    // the same decisions in both. The runs must therefore match one to one, which is what lets the
    // loop use one index for the two lists.
    const StyledText moved = DiffRendering::review(review);
    review.currentIndex = 0;
    const StyledText before = DiffRendering::review(review);
    for (qsizetype i = 0; i < moved.size(); ++i) {
        StyledRun a = moved[i], b = before[i];
        // Backgrounds are cleared on copies, so whatever still differs would be a change in text,
        // ink, line or weight, which could shift the layout when the user steps through.
        a.background = b.background = std::nullopt;
        EXPECT_EQ(a, b) << "moving the current change changes only backgrounds";
    }
}

// Follows the same arrow rule as a pending review change: an arrow needs a word on both sides.
// With neither word the result is empty, so a caller must not index it without checking.
TEST(DiffRendering, ChangeLineOfWrongAndRightWords) {
    EXPECT_EQ(texts(DiffRendering::changeLine("a", "à")), (QStringList{"a", "  →  ", "à"}));
    EXPECT_EQ(texts(DiffRendering::changeLine("", "très")), (QStringList{"très"}));
    EXPECT_EQ(texts(DiffRendering::changeLine("a", "")), (QStringList{"a"}));
    EXPECT_TRUE(DiffRendering::changeLine("", "").isEmpty());
    const StyledText line = DiffRendering::changeLine("a", "à");
    EXPECT_EQ(line[0].line, RunLine::strike);
    EXPECT_EQ(line[1].foreground, Ink::textLabel);
    EXPECT_FALSE(line[1].background);
    EXPECT_TRUE(line[2].bold);
}

} // namespace
} // namespace corvane
