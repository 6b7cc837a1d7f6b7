/*
 * Checks how the items of a correction are paired with a result's explanations and rule statuses,
 * and how the paired changes are then planned for a list and for a single change. The builders fix
 * the edit to "a" becoming "à", so a test varies the id, explanation, decision, rule index or
 * status it is about. The pairing test goes through ReviewedChange::all, while the others build
 * their changes by hand, which keeps a pairing failure out of them. Expected labels are compared
 * as the exact French texts.
 */
#include "results/ReviewedChange.h"

#include "results/ChangeListPlan.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Calls with the same category and title give the same contents, so a test that needs two
// different explanations must vary one of these.
Explanation explanation(MistakeCategory category, QString title) {
    return Explanation{category, title, "détail", "a", "à", {}, {}};
}

CorrectionReview::Item item(qint64 id, std::optional<Explanation> e,
                            CorrectionReview::Decision decision = CorrectionReview::Decision::pending) {
    return {id, "a", "à", "a", "à", std::move(e), decision};
}

// Skips the pairing, so a test can combine values freely, such as a status without a rule index.
ReviewedChange change(CorrectionReview::Item item, std::optional<qsizetype> ruleIndex = std::nullopt,
                      std::optional<RuleStatus> status = std::nullopt) {
    return {std::move(item), ruleIndex, status};
}

// Lets a whole pairing be compared in one expectation, with nullopt standing for an item that
// matched no explanation.
QList<std::optional<qsizetype>> ruleIndices(const QList<ReviewedChange>& changes) {
    QList<std::optional<qsizetype>> out;
    for (const ReviewedChange& c : changes)
        out << c.ruleIndex;
    return out;
}

CorrectionResult withExplanations(QList<Explanation> explanations) {
    CorrectionResult result;
    result.explanations = std::move(explanations);
    return result;
}

TEST(ReviewedChange, PairsItemsWithExplanationPositionsAndStatuses) {
    const Explanation e0 = explanation(MistakeCategory::tense, "E0");
    const Explanation e1 = explanation(MistakeCategory::spelling, "E1");
    const RuleStatus s0{1, RuleStatus::Review::available}, s1{3, RuleStatus::Review::inReviews};

    // The items hold the explanations in reverse order: item 0 holds e1, so it gets index 1 and
    // status s1. The status follows the explanation's position, not the item's.
    const auto changes = ReviewedChange::all({item(0, e1), item(1, e0), item(2, std::nullopt)},
                                             withExplanations({e0, e1}), {s0, s1});
    EXPECT_EQ(ruleIndices(changes), (QList<std::optional<qsizetype>>{1, 0, std::nullopt}));
    EXPECT_EQ(changes[0].status, s1);
    EXPECT_EQ(changes[1].status, s0);
    EXPECT_FALSE(changes[2].status);

    // Equal explanations are handed out in turn: the first item takes 0, the second takes 1, and
    // the third, with none left, goes back to 0. The empty status list does not disturb the
    // indices.
    const auto duplicates =
        ReviewedChange::all({item(0, e0), item(1, e0), item(2, e0)}, withExplanations({e0, e0}), {});
    EXPECT_EQ(ruleIndices(duplicates), (QList<std::optional<qsizetype>>{0, 1, 0}));

    // Index 1 lies past the end of a list with one status, so the change keeps its index and has
    // no status.
    const auto shortStatuses = ReviewedChange::all({item(0, e1)}, withExplanations({e0, e1}), {s0});
    EXPECT_EQ(shortStatuses[0].ruleIndex, 1);
    EXPECT_FALSE(shortStatuses[0].status);

    // A different title alone is enough to break the match, although category and detail are still
    // those of e0.
    Explanation other = e0;
    other.title = "Autre titre";
    const auto unmatched = ReviewedChange::all({item(0, other)}, withExplanations({e0, e1}), {s0, s1});
    EXPECT_FALSE(unmatched[0].ruleIndex);
    EXPECT_FALSE(unmatched[0].status);
    EXPECT_EQ(unmatched[0].family(), "Grammaire") << "its own explanation still names the family";
    EXPECT_EQ(unmatched[0].subtitle(), "Grammaire · Temps");
}

TEST(ReviewedChange, FamiliesOfEveryCategory) {
    const std::pair<MistakeCategory, const char*> cases[] = {
        {MistakeCategory::tense, "Grammaire"},
        {MistakeCategory::conjugation, "Grammaire"},
        {MistakeCategory::agreement, "Grammaire"},
        {MistakeCategory::preposition, "Grammaire"},
        {MistakeCategory::article, "Grammaire"},
        {MistakeCategory::wordOrder, "Grammaire"},
        {MistakeCategory::grammar, "Grammaire"},
        {MistakeCategory::spelling, "Orthographe"},
        {MistakeCategory::punctuation, "Orthographe"},
        {MistakeCategory::falseFriend, "Vocabulaire"},
        {MistakeCategory::vocabulary, "Vocabulaire"},
        {MistakeCategory::register_, "Style"},
        {MistakeCategory::other, "Style"},
    };
    for (const auto& [category, name] : cases)
        EXPECT_EQ(change(item(0, explanation(category, "t"))).family(), QString::fromUtf8(name));
    // Without an explanation there is no category to derive a family from, so the result is empty
    // and not a default name.
    EXPECT_FALSE(change(item(0, std::nullopt)).family());
}

TEST(ReviewedChange, SubtitleNamesTheCategoryOrTheRepetition) {
    ReviewedChange agreement = change(item(0, explanation(MistakeCategory::agreement, "t")));
    EXPECT_EQ(agreement.subtitle(), "Grammaire · Accord");
    // A count of 1 is no repetition and leaves the category in place; from 2 the count replaces
    // it.
    agreement.status = RuleStatus{1, RuleStatus::Review::available};
    EXPECT_EQ(agreement.subtitle(), "Grammaire · Accord");
    agreement.status = RuleStatus{2, RuleStatus::Review::available};
    EXPECT_EQ(agreement.subtitle(), "Grammaire · 2e fois ce mois");
    EXPECT_FALSE(change(item(0, std::nullopt)).subtitle());
}

TEST(ChangeListPlan, FamiliesFilterAndRepeatedChangesFirst) {
    const Explanation grammar = explanation(MistakeCategory::tense, "G");
    const Explanation style = explanation(MistakeCategory::register_, "S");
    // Ids equal list positions here. Change 1 has a count of 3 and so moves ahead of the others;
    // change 2 has no explanation and counts towards no family, which is why the family counts add
    // up to 3 for 4 changes.
    QList<ReviewedChange> changes{
        change(item(0, grammar)),
        change(item(1, grammar), 0, RuleStatus{3, RuleStatus::Review::joinsWhenUsed}),
        change(item(2, std::nullopt)), change(item(3, style))};
    const auto ids = [](const QList<ReviewedChange>& list) {
        QList<qint64> out;
        for (const auto& c : list)
            out << c.item.id;
        return out;
    };

    const ChangeListPlan all = ChangeListPlan::make(changes, 0, std::nullopt);
    EXPECT_EQ(all.families, (QList<ChangeListPlan::Family>{{"Grammaire", 2}, {"Style", 1}}));
    EXPECT_EQ(ids(all.repeated), (QList<qint64>{1}));
    EXPECT_EQ(ids(all.others), (QList<qint64>{0, 2, 3}));
    // The rows run 1, 0, 2, 3, so change 0 is at row 1 and its middle is at (1 + 0.5) / 4 = 0.375
    // of the list.
    EXPECT_DOUBLE_EQ(*all.currentRowPosition, 1.5 / 4) << "row 1 of 4: after the repeated change";

    const ChangeListPlan styleOnly = ChangeListPlan::make(changes, 3, QString("Style"));
    EXPECT_EQ(ids(styleOnly.rows()), (QList<qint64>{3}));
    // The position is relative to the filtered rows: one row is left, so its middle is at (0 +
    // 0.5) / 1.
    EXPECT_DOUBLE_EQ(*styleOnly.currentRowPosition, 0.5);
    EXPECT_FALSE(ChangeListPlan::make(changes, 0, QString("Style")).currentRowPosition)
        << "a filtered-out current change has no row";
    // A family that no change belongs to gives an empty list; the filter does not fall back to
    // showing all changes.
    EXPECT_TRUE(ChangeListPlan::make(changes, 0, QString("Orthographe")).rows().isEmpty());
}

TEST(CurrentChangePlan, TagsExplanationAndPlaceholdersWhileEnriching) {
    const ReviewedChange bare = change(item(0, std::nullopt));
    // While enrichment runs, a missing explanation may still arrive, so a placeholder holds its
    // place and no tag is given. Once it has ended, the same change gets the general tag and no
    // explanation.
    const CurrentChangePlan waiting = CurrentChangePlan::make(bare, true, false);
    EXPECT_FALSE(waiting.tagCategory);
    EXPECT_EQ(waiting.explanation, CurrentChangePlan::Explanation::placeholder);
    const CurrentChangePlan done = CurrentChangePlan::make(bare, false, false);
    EXPECT_EQ(done.tagCategory, "Correction");
    EXPECT_EQ(done.explanation, CurrentChangePlan::Explanation::none);

    Explanation noDetail = explanation(MistakeCategory::spelling, "Le titre");
    // With the detail empty, the explanation text falls back to the title.
    noDetail.detail.clear();
    const ReviewedChange explained = change(item(0, noDetail));
    EXPECT_EQ(CurrentChangePlan::make(explained, false, false).tagCategory, "Orthographe");
    // The last argument adds the category to the family in the tag.
    EXPECT_EQ(CurrentChangePlan::make(explained, false, true).tagCategory, "Orthographe · Graphie");
    EXPECT_EQ(CurrentChangePlan::make(explained, false, false).explanationText, "Le titre");
    EXPECT_EQ(CurrentChangePlan::make(explained, false, false).acceptKeyHint, "↵");
    const ReviewedChange accepted = change(item(0, noDetail, CorrectionReview::Decision::accepted));
    // The key hint is offered for the pending change above, but not for one already accepted.
    EXPECT_FALSE(CurrentChangePlan::make(accepted, false, false).acceptKeyHint);
}

} // namespace
} // namespace corvane
