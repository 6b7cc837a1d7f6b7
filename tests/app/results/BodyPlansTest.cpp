/*
 * Checks the plans that decide what each part of a result shows, before any widget exists. Each
 * test feeds a state (a stage, a quiz, a rule's status, a set of notes) to a make function and
 * compares the returned titles, styled text and section states. The plans take everything as
 * arguments, so moving to the next phase means building a new plan from new input.
 */
#include "results/ChallengePlan.h"
#include "results/CorrectionBodyPlan.h"
#include "results/NotesPlan.h"
#include "results/RuleDetailPlan.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The third field, the detail text, is left empty on purpose: the rule plan must then show no
// paragraph.
Explanation explanation(QString title, QString wrong = "a", QString right = "à") {
    return Explanation{MistakeCategory::preposition, title, "", wrong, right, {}, {}};
}

// The original has blank space and line breaks around it, so that the plans' trimming is
// exercised.
CorrectionBodyInput input(std::optional<CorrectionResult> correction, ResultStage stage) {
    CorrectionBodyInput in;
    in.original = "\n  Il a raison.\n";
    in.correction = std::move(correction);
    in.stage = stage;
    in.title = "Ta phrase";
    return in;
}

TEST(CorrectionBodyPlan, SentenceFromTrimmedTextThenLiveDiffThenFinalDiff) {
    const CorrectionBodyPlan pending = CorrectionBodyPlan::make(input(std::nullopt, ResultStage::pending));
    EXPECT_EQ(pending.segments, (QList<DiffSegment>{{DiffSegment::Kind::equal, "Il a raison."}}));
    EXPECT_FALSE(pending.count);

    CorrectionBodyInput writing =
        input(CorrectionResult::draft("Il a raison. Il fait beau.", "Il à raison", Language::french),
              ResultStage::writing);
    // The helper fills in a one-sentence original, so it is replaced by the text that the draft
    // was made from. The draft covers only the first sentence; the second must appear unchanged,
    // not as deleted.
    writing.original = "Il a raison. Il fait beau.";
    const CorrectionBodyPlan live = CorrectionBodyPlan::make(writing);
    EXPECT_TRUE(plainText(live.sentence).endsWith(" Il fait beau."))
        << "the tail beyond the draft stays plain";
    EXPECT_EQ(live.segments.last().kind, DiffSegment::Kind::equal);
    EXPECT_TRUE(live.spokenSentence.contains("ajouté : à"));

    const CorrectionResult done("Il a raison.", "Il à raison.", Language::french,
                                {explanation("Préposition")});
    const CorrectionBodyPlan ready = CorrectionBodyPlan::make(input(done, ResultStage::ready));
    // Once the result is final, the plan takes its diff as it is.
    EXPECT_EQ(ready.segments, done.diff);
    EXPECT_EQ(ready.spokenSentence, "Il, supprimé : a, ajouté : à, raison.");
    EXPECT_EQ(ready.count, "1 correction");
    EXPECT_EQ(ready.explanations, CorrectionBodyPlan::Explanations::cards);
}

// Which flag counts depends on the stage. Before the result is ready, placeholders depend on
// whether explanations are expected, and an enriching flag alone brings none. Once it is ready,
// only the enriching flag keeps them, even if expectsExplanations is false.
TEST(CorrectionBodyPlan, ExplanationSectionByPhase) {
    const CorrectionResult unexplained("Il a raison.", "Il à raison.", Language::french);
    struct Case {
        const char* name;
        std::optional<CorrectionResult> correction;
        ResultStage stage;
        bool isEnriching;
        bool expects;
        CorrectionBodyPlan::Explanations section;
        qsizetype placeholders;
    };
    using E = CorrectionBodyPlan::Explanations;
    // With no correction yet the number of mistakes is unknown and two placeholders stand in;
    // afterwards the single correction gives one.
    const Case cases[] = {
        {"pending, expected", std::nullopt, ResultStage::pending, false, true, E::placeholders, 2},
        {"pending, switched off", std::nullopt, ResultStage::pending, true, false, E::absent, 0},
        {"writing, switched off", unexplained, ResultStage::writing, true, false, E::absent, 0},
        {"ready, enriching", unexplained, ResultStage::ready, true, false, E::placeholders, 1},
        {"ready, second pass over", unexplained, ResultStage::ready, false, true, E::absent, 0},
    };
    for (const Case& c : cases) {
        CorrectionBodyInput in = input(c.correction, c.stage);
        in.isEnriching = c.isEnriching;
        in.expectsExplanations = c.expects;
        const CorrectionBodyPlan plan = CorrectionBodyPlan::make(in);
        EXPECT_EQ(plan.explanations, c.section) << c.name;
        EXPECT_EQ(plan.placeholderCount, c.placeholders) << c.name;
    }
    const CorrectionResult five("a b c d e", "v w x y z", Language::french);
    CorrectionBodyInput in = input(five, ResultStage::ready);
    in.isEnriching = true;
    EXPECT_EQ(CorrectionBodyPlan::make(in).placeholderCount, 3) << "clamped to 3 placeholders";
}

TEST(CorrectionBodyPlan, CleanResultShowsOnlyTheCleanTextCard) {
    CorrectionBodyInput in =
        input(CorrectionResult("Il a raison.\n", "Il a raison.\n", Language::french), ResultStage::ready);
    // Set to show that a clean text wins: the quiz outcome and the sentence are both dropped.
    in.outcome = ChallengeQuiz::Outcome::perfect;
    const CorrectionBodyPlan plan = CorrectionBodyPlan::make(in);
    EXPECT_EQ(plan.cleanText, "Il a raison.");
    EXPECT_FALSE(plan.outcome);
    EXPECT_TRUE(plan.sentence.isEmpty());
}

TEST(ChallengeOutcome, TitlesByOutcomeAndQuestionCount) {
    using O = ChallengeQuiz::Outcome;
    // For a perfect result, counts 1 to 3 have their own wording; 4 and 0 fall back to the general
    // one.
    const std::tuple<O, qsizetype, const char*> cases[] = {
        {O::perfect, 1, "Trouvé, du premier coup"},
        {O::perfect, 2, "Deux sur deux, du premier coup"},
        {O::perfect, 3, "Trois sur trois, du premier coup"},
        {O::perfect, 4, "Tout trouvé, du premier coup"},
        {O::perfect, 0, "Tout trouvé, du premier coup"},
        {O::helped, 1, "Trouvé, avec un indice"},
        {O::revealed, 2, "Réponse affichée"},
    };
    for (const auto& [outcome, count, title] : cases)
        EXPECT_EQ(ChallengeQuiz::title(outcome, count), QString::fromUtf8(title));
}

TEST(RuleDetailPlan, ExamplesMistakesAndHistoryStates) {
    Explanation e = explanation("À ou a ?");
    e.examples = {"Il va à Paris."};
    // The arguments after the explanation are a position counted from 0, the number of rules, the
    // status, the loaded detail and whether the history is unavailable. Position 0 of 3 reads as 1
    // of 3.
    const RuleDetailPlan loading = RuleDetailPlan::make(e, 0, 3, std::nullopt, std::nullopt, false);
    EXPECT_EQ(loading.position, "Règle 1 sur 3");
    EXPECT_FALSE(loading.detail) << "an empty detail shows no paragraph";
    // The rule's one example plus the user's own pair, the right form in bold and the wrong one
    // struck through. The size is asserted first because the entries are indexed below.
    ASSERT_EQ(loading.examples.size(), 3);
    EXPECT_TRUE(loading.examples[1].isRight);
    EXPECT_TRUE(loading.examples[1].text[0].bold);
    EXPECT_FALSE(loading.examples[2].isRight);
    EXPECT_EQ(loading.examples[2].text[0].line, RunLine::strike);
    EXPECT_EQ(loading.history, RuleDetailPlan::History::loading);
    // The current mistake is listed as today's even before the history has loaded.
    ASSERT_EQ(loading.mistakes.size(), 1);
    EXPECT_EQ(loading.mistakes[0].day, "Aujourd'hui");
    EXPECT_EQ(plainText(loading.mistakes[0].change), "a  →  à");

    // With neither a wrong nor a right form there is no pair to show. With only a right form, the
    // change below is that word alone, without an arrow.
    EXPECT_TRUE(RuleDetailPlan::make(explanation("t", "", ""), 0, 1, {}, {}, false).examples.isEmpty());
    EXPECT_EQ(
        plainText(RuleDetailPlan::make(explanation("t", "", "très"), 0, 1, {}, {}, false).mistakes[0].change),
        "très");
    // No detail has arrived here either, as in the loading case; the last flag is what turns
    // waiting into unavailable.
    EXPECT_EQ(RuleDetailPlan::make(e, 0, 1, {}, {}, true).history, RuleDetailPlan::History::unavailable);

    RuleDetail detail;
    for (const char* day : {"Hier", "Lundi", "3 févr."})
        detail.history.append({QUuid::createUuid(), day, "x", "y"});
    const RuleDetailPlan shown = RuleDetailPlan::make(e, 0, 1, {}, detail, false);
    // Today's mistake comes first and the three past ones follow in their order, so index 3 is the
    // last of the history.
    EXPECT_EQ(shown.mistakes.size(), 4);
    EXPECT_EQ(shown.mistakes[3].day, "3 févr.");
}

TEST(RuleDetailPlan, ReviewCardByStatusAndHistory) {
    using B = RuleDetailPlan::ReviewButton;
    using R = RuleStatus::Review;
    RuleDetail inReviews;
    inReviews.isInReviews = true;
    struct Case {
        const char* name;
        std::optional<RuleStatus> status;
        std::optional<RuleDetail> detail;
        // An empty title means that no card is expected at all, in which case the button is not
        // compared.
        std::optional<QString> title;
        B button;
    };
    const Case cases[] = {
        {"no status", std::nullopt, std::nullopt, std::nullopt, B::none},
        {"unavailable", RuleStatus{1, R::unavailable}, std::nullopt, std::nullopt, B::none},
        {"joins", RuleStatus{2, R::joinsWhenUsed}, std::nullopt, "Rejoindra tes révisions", B::none},
        {"available", RuleStatus{1, R::available}, std::nullopt, "Pas encore dans tes révisions",
         B::reviseLater},
        {"in reviews", RuleStatus{1, R::inReviews}, std::nullopt, "Dans tes révisions", B::reviewNow},
        {"history says in reviews", RuleStatus{1, R::available}, inReviews, "Dans tes révisions",
         B::reviewNow},
    };
    for (const Case& c : cases) {
        // Copies the card out, since the plan it belongs to is a temporary that ends with this
        // statement.
        const auto card = RuleDetailPlan::make(explanation("t"), 0, 1, c.status, c.detail, false).reviewCard;
        EXPECT_EQ(card ? std::optional(card->title) : std::nullopt, c.title) << c.name;
        if (card)
            EXPECT_EQ(card->button, c.button) << c.name;
    }
    EXPECT_EQ(RuleDetailPlan::make(explanation("t"), 0, 1, RuleStatus{1, R::inReviews}, {}, false)
                  .reviewCard->subtitle,
              "Sa carte reviendra au bon moment.");
    // The loaded detail is enough to bring up the card without a status, and it then supplies the
    // subtitle.
    EXPECT_EQ(RuleDetailPlan::make(explanation("t"), 0, 1, {}, inReviews, false).reviewCard->subtitle,
              inReviews.reviewLabel());
}

// Two questions, each with its options, the index of the right one and a hint. The right picks are
// 1 for the first and 0 for the second.
ChallengeQuiz quiz() {
    ChallengeQuiz q;
    q.original = "Je suis allé la.";
    q.questions = {{"suis", "suis", {"es", "suis", "est"}, 1, "Accord du sujet"},
                   {"la", "là", {"là", "las"}, 0, "Lieu."}};
    return q;
}

TEST(ChallengePlan, PreparingThenQuestionsThenAWrongPick) {
    // Without a quiz the sentence comes from the text passed in, trimmed.
    const ChallengePlan preparing = ChallengePlan::make(std::nullopt, "\n Je suis allé la. \n");
    EXPECT_EQ(preparing.headline, "À toi");
    EXPECT_EQ(plainText(preparing.sentence), "Je suis allé la.");
    EXPECT_EQ(preparing.sentence[0].foreground, Ink::textStrong);
    EXPECT_FALSE(preparing.prompt);
    EXPECT_TRUE(preparing.options.isEmpty());

    const ChallengePlan asking = ChallengePlan::make(quiz(), "");
    EXPECT_EQ(asking.headline, "À toi · faute 1 sur 2");
    EXPECT_EQ(asking.prompt, "Par quoi remplacer « suis » ?");
    EXPECT_FALSE(asking.promptIsWarning);
    ASSERT_EQ(asking.options.size(), 3);
    // Options are numbered from 1, so index 2 shows 3.
    EXPECT_EQ(asking.options[2].number, 3);

    // A wrong pick stays on the same question. The hint joins the prompt as a sentence and gets
    // its full stop there, and the picked option says "non" in its accessible name.
    const ChallengePlan wrong = ChallengePlan::make(quiz().picking(0), "");
    EXPECT_TRUE(wrong.promptIsWarning);
    EXPECT_EQ(wrong.prompt, "Pas celle-ci. Accord du sujet.");
    EXPECT_TRUE(wrong.options[0].isWrongPick);
    EXPECT_EQ(wrong.options[0].accessibleName, "es, non");
    EXPECT_FALSE(wrong.options[1].isWrongPick);
    EXPECT_EQ(wrong.options[1].accessibleName, "suis");

    // picking returns the quiz after the pick, so calls can be chained. The wrong pick and then
    // the right one lead to the second question: step 1, counted from 0, with its two options and
    // no warning left over.
    const ChallengePlan next = ChallengePlan::make(quiz().picking(0).picking(1), "");
    EXPECT_FALSE(next.promptIsWarning);
    EXPECT_EQ(next.options.size(), 2);
    EXPECT_EQ(next.step, 1);
}

TEST(NotesPlan, ReviewStateHeadingAndSectionState) {
    using R = RuleStatus::Review;
    const LearningNote plainNote{"get along", "s'entendre", std::nullopt};
    const LearningNote rewritten{"very big", "**huge**", QString("huge")};
    // Membership in the reviews is decided first: this note has no rewrite, yet it counts as in
    // reviews because its index is in the set.
    EXPECT_EQ(NotesPlan::review(0, plainNote, {0}, true, true), R::inReviews);
    EXPECT_EQ(NotesPlan::review(0, plainNote, {}, true, true), R::unavailable)
        << "a rephrasing needs a rewrite";
    EXPECT_EQ(NotesPlan::review(0, plainNote, {}, true, false), R::available);
    // A rewrite does not help when the first flag is off.
    EXPECT_EQ(NotesPlan::review(0, rewritten, {}, false, true), R::unavailable);

    // The heading uses the separate rewrite and not the marked-up text. An empty side, original or
    // rewrite, is left out together with the arrow.
    EXPECT_EQ(plainText(NotesPlan::heading(rewritten)), "very big  →  huge");
    EXPECT_EQ(plainText(NotesPlan::heading({"", "x", QString("huge")})), "huge");
    EXPECT_EQ(plainText(NotesPlan::heading({"big", "x", QString("")})), "big");

    // Without notes, the first flag alone separates a section that still waits from one that is
    // not shown.
    EXPECT_EQ(NotesPlan::make({}, true, {}, true, false).state, NotesPlan::State::waiting);
    EXPECT_EQ(NotesPlan::make({}, false, {}, true, false).state, NotesPlan::State::absent);
    // The set holds positions in the note list, so 1 marks the second note as already in the
    // reviews.
    const NotesPlan cards = NotesPlan::make({plainNote, rewritten}, true, {1}, true, false);
    EXPECT_EQ(cards.state, NotesPlan::State::notes);
    EXPECT_EQ(cards.cards[0].tagStatus, (RuleStatus{1, R::available})) << "shows \"Nouveau\"";
    EXPECT_FALSE(cards.cards[1].tagStatus) << "a note in the reviews shows the tag alone";
}

} // namespace
} // namespace corvane
