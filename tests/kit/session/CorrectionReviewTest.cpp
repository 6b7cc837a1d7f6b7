/*
 * Checks the review of a correction change by change: how the items are built, decided, browsed,
 * explained and turned back into a result. The items come from the differences between the
 * original and the corrected text, and each carries its own decision. Accepted items contribute
 * their right text to the composed text, while pending and ignored ones keep the wrong text.
 * Operations return another review, so calls can be chained, and a decision applies to the current
 * item and then moves the current index.
 */
#include "kit/session/CorrectionReview.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace Qt::StringLiterals;
using Decision = CorrectionReview::Decision;

namespace {

Explanation explanation(QString wrong, QString right, QString title = QStringLiteral("Règle")) {
    Explanation e;
    e.title = std::move(title);
    e.wrong = std::move(wrong);
    e.right = std::move(right);
    return e;
}

// Three changes: "has"->"have", "cats"->"cat", "go"->"goes".
const QString original = QStringLiteral("I has a cats and they go home.");
const QString corrected = QStringLiteral("I have a cat and they goes home.");

// Dereferences the result of make without a check, which holds because the two fixture texts
// differ.
CorrectionReview threeChanges(QList<Explanation> explanations = {}) {
    return *CorrectionReview::make(CorrectionResult(original, corrected, Language::english, explanations));
}

QList<Decision> decisions(const CorrectionReview& review) {
    QList<Decision> out;
    for (const auto& item : review.items)
        out.append(item.decision);
    return out;
}

} // namespace

TEST(CorrectionReview, BuildsOneItemPerChangeAndComposesTheText) {
    // Texts that differ just in their spacing offer nothing to decide, so there is no review.
    EXPECT_FALSE(
        CorrectionReview::make(CorrectionResult(u"Same  text"_s, u"Same text"_s, Language::english)));
    const auto review = threeChanges();
    ASSERT_EQ(review.items.size(), 3);
    EXPECT_EQ(review.items[1].wrong, u"cats"_s);
    EXPECT_EQ(review.items[1].right, u"cat"_s);
    // Nothing is decided yet, and a pending change leaves the original words in place.
    EXPECT_EQ(review.composedText(), original);
    EXPECT_EQ(review.acceptingAll().composedText(), corrected);

    // Selecting changes which item is current; accepting then decides that item and leaves its
    // neighbours pending.
    const auto onlySecond = review.selecting(1).accepting();
    EXPECT_EQ(onlySecond.composedText(), u"I has a cat and they go home."_s);
}

TEST(CorrectionReview, DecidingMovesToTheNextPendingChangeCircularly) {
    auto review = threeChanges().accepting(); // first accepted, second current
    EXPECT_EQ(review.currentIndex, 1);
    review = review.accepting();
    EXPECT_EQ(review.currentIndex, 2);
    review = review.accepting(); // nothing pending: stays
    EXPECT_EQ(review.currentIndex, 2);

    // Last current, first pending: ignoring wraps to the first.
    auto wrap = threeChanges().selecting(1).accepting().selecting(2).ignoring();
    // Accepting item 1 leaves items 0 and 2 pending. Ignoring item 2 starts the search after the
    // last item, so it comes round to item 0.
    EXPECT_EQ(wrap.currentIndex, 0);
    EXPECT_EQ(decisions(wrap), (QList{Decision::pending, Decision::accepted, Decision::ignored}));

    // A decided change made current again can be decided anew.
    const auto undone = wrap.selecting(1).ignoring();
    // Item 1 was the one accepted change, so ignoring it brings the count from 1 back to 0.
    EXPECT_EQ(undone.acceptedCount(), 0);
    // The valid indexes are 0 to 2; any other leaves the review as it is, current item included.
    EXPECT_EQ(undone.selecting(3), undone);
    EXPECT_EQ(undone.selecting(-1), undone);

    // Ignoring item 0 makes item 1 current, and accepting item 2 wraps back to item 1. Accepting
    // all then settles item 1 alone: the earlier refusal of item 0 stands.
    const auto mixed = threeChanges().ignoring().selecting(2).accepting().acceptingAll();
    EXPECT_EQ(decisions(mixed), (QList{Decision::ignored, Decision::accepted, Decision::accepted}));
    EXPECT_EQ(mixed.currentIndex, 1);
}

TEST(CorrectionReview, MovingWrapsBothWays) {
    const auto review = threeChanges();
    // Positions are counted modulo three from index 0: -1 gives 2, 4 gives 1, and -7 gives 2. The
    // C++ remainder of a negative number is negative, so it has to be brought back into range.
    EXPECT_EQ(review.moving(-1).currentIndex, 2);
    EXPECT_EQ(review.moving(4).currentIndex, 1);
    EXPECT_EQ(review.moving(-7).currentIndex, 2);
}

TEST(CorrectionReview, AttachingMatchesByContentOrByPosition) {
    // Two explanations for three changes: matched by content, the unmatched change gets none.
    const auto byContent = threeChanges({explanation(u"go"_s, u"goes"_s), explanation(u"has"_s, u"have"_s)});
    // The explanations were given in reverse order, so a match by position would put "go" here.
    EXPECT_EQ(byContent.items[0].explanation->wrong, u"has"_s);
    EXPECT_FALSE(byContent.items[1].explanation);
    EXPECT_EQ(byContent.items[2].explanation->wrong, u"go"_s);

    // As many explanations as changes: by position, whatever their texts.
    const auto byPosition =
        threeChanges({explanation(u"x"_s, u"y"_s), explanation(u"p"_s, u"q"_s), explanation(u"m"_s, u"n"_s)});
    EXPECT_EQ(byPosition.items[2].explanation->wrong, u"m"_s);

    // An empty list keeps what is attached; the same list again gives the same review.
    EXPECT_EQ(byContent.attaching({}), byContent);
    // Attaching has to be repeatable: a second pass with the same list must not move or drop an
    // explanation.
    EXPECT_EQ(byContent.attaching({explanation(u"go"_s, u"goes"_s), explanation(u"has"_s, u"have"_s)}),
              byContent);
}

TEST(CorrectionReview, ResultKeepsOnlyTheAcceptedChanges) {
    const auto review =
        threeChanges({explanation(u"has"_s, u"have"_s, u"A"_s), explanation(u"cats"_s, u"cat"_s, u"B"_s),
                      explanation(u"go"_s, u"goes"_s, u"C"_s)});
    // This source has no explanations, so the one found in the result must come from the review.
    const CorrectionResult source(original, corrected, Language::english, {});
    const auto result = review.selecting(1).accepting().result(source);
    EXPECT_EQ(result.original, original);
    EXPECT_EQ(result.corrected, u"I has a cat and they go home."_s);
    ASSERT_EQ(result.explanations.size(), 1);
    EXPECT_EQ(result.explanations[0].title, u"B"_s);
    // Comparing with a freshly built correction also checks that the language was carried over and
    // that nothing of the full correction remains.
    EXPECT_EQ(result, CorrectionResult(original, result.corrected, Language::english, result.explanations));
}

TEST(CorrectionReview, StatusLabelAndPosition) {
    const auto review = threeChanges();
    EXPECT_EQ(review.accepting().statusLabel(10), u"1 acceptée · 2 à voir"_s);
    // Zero takes the plural here, unlike the single accepted change above.
    EXPECT_EQ(review.ignoring().ignoring().statusLabel(10), u"0 acceptées · 1 à voir"_s);
    EXPECT_EQ(review.ignoring().ignoring().ignoring().statusLabel(10), u"Rien à remplacer"_s);
    // The points appear once nothing is pending and something was accepted. The number passed in
    // is shown as it is, not multiplied by the two accepted changes.
    EXPECT_EQ(review.accepting().accepting().ignoring().statusLabel(20), u"2 acceptées · +20 XP"_s);

    CorrectionReview worked;
    // Built by hand so that the piece lengths are known exactly, without depending on how two
    // texts are compared.
    worked.items = {
        CorrectionReview::Item{0, u"suis allé"_s, u"suis allée"_s, u"allé"_s, u"allée"_s, {}, {}}};
    worked.pieces = {CorrectionReview::TextPiece{u"Je "_s}, CorrectionReview::ItemPiece{0},
                     CorrectionReview::TextPiece{u". Fin"_s}};
    // The position is the middle of the current item as a share of the whole length. "Je " is 3
    // characters, "suis allée" 10 and ". Fin" 5, making 18; half the item is 5, so the middle lies
    // at 8. The right text is measured, as the 9 characters of "suis allé" would give 17.
    EXPECT_DOUBLE_EQ(worked.currentPosition(), (3.0 + 5.0) / 18.0);
    // With no pieces the length is zero, and the position must be 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(CorrectionReview{}.currentPosition(), 0.0);
}
