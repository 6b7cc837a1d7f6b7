/*
 * Checks the values an assist request produces: corrections with their explanations, learning
 * notes, and the result type that wraps a translation or a rephrasing. A correction starts as a
 * cheap draft and gains its diff and score when built as a full result; explanations are attached
 * afterwards through with(), which returns a new value. The JSON readers return an empty optional
 * for an object they reject, so callers must test it before use.
 */
#include "kit/models/AssistResult.h"
#include "support/Printers.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace corvane;

TEST(CorrectionResult, DraftsComputeNothingResultsComputeDiffAndScore) {
    const auto draft = CorrectionResult::draft("I has a cat.", "I have a cat.", Language::english);
    EXPECT_TRUE(draft.diff.isEmpty());
    // 100 is what a draft carries before any scoring, so it says nothing about the quality of the
    // text.
    EXPECT_EQ(draft.scoreBefore, 100);
    const CorrectionResult result("I has a cat.", "I have a cat.", Language::english);
    EXPECT_FALSE(result.diff.isEmpty());
    EXPECT_LT(result.scoreBefore, 100);
    // Without explanations the count comes from the diff, has to have; once explanations are
    // attached, their number is used, 2 below.
    EXPECT_EQ(result.correctionCount(), 1);

    Explanation a, b;
    a.wrong = "has";
    a.right = "have";
    b.wrong = "x";
    const auto explained = result.with({a, b});
    EXPECT_EQ(explained.correctionCount(), 2);
    EXPECT_EQ(explained.scoreBefore, result.scoreBefore);
    EXPECT_EQ(explained.diff, result.diff); // "x" is not in the text: the word diff stays

    // A difference in the trailing line break alone is not a change.
    EXPECT_FALSE(CorrectionResult("Same.\n", "Same.", Language::english).hasChanges());
    EXPECT_TRUE(result.hasChanges());
}

TEST(Explanation, JsonRoundTripAndStrictCategory) {
    const Explanation e{MistakeCategory::wordOrder, "t", "d", "w", "r", {"e1"}, {"x", "y"}};
    EXPECT_EQ(Explanation::fromJson(e.toJson()), e);
    QJsonObject spaced = e.toJson();
    // The strict reader rejects the whole object instead of falling back to another category.
    spaced["category"] = "word order";
    EXPECT_EQ(Explanation::fromJson(spaced), std::nullopt);
    QJsonObject missing = e.toJson();
    missing.remove("distractors");
    EXPECT_EQ(Explanation::fromJson(missing), std::nullopt);

    // An absent distractor gives an empty list, while a present but empty one is kept as an
    // element. The two must stay distinguishable.
    const auto none = Explanation::withDistractor(MistakeCategory::other, "t", "d", "w", "r", {}, std::nullopt);
    EXPECT_TRUE(none.distractors.isEmpty());
    EXPECT_EQ(none.distractor(), std::nullopt);
    const auto empty = Explanation::withDistractor(MistakeCategory::other, "t", "d", "w", "r", {}, QString());
    EXPECT_EQ(empty.distractors, QStringList{QString()});
    EXPECT_EQ(empty.distractor(), QString());
}

TEST(LearningNote, RewriteIsWrittenOnlyWhenPresent) {
    const LearningNote plain{"term", "why", std::nullopt};
    EXPECT_FALSE(plain.toJson().contains("rewrite"));
    EXPECT_EQ(LearningNote::fromJson(plain.toJson()), plain);
    // Reading accepts an explicit null like a missing key, although writing leaves the key out.
    EXPECT_EQ(LearningNote::fromJson(QJsonDocument::fromJson(R"({"term":"a","explanation":"b","rewrite":null})")
                                         .object()),
              (LearningNote{"a", "b", std::nullopt}));
    const LearningNote rewritten{"a", "b", QStringLiteral("c")};
    EXPECT_EQ(LearningNote::fromJson(rewritten.toJson()), rewritten);
}

TEST(AssistResult, CasesCarryModeAndTexts) {
    const TranslationResult t{"Hello", "Bonjour", Language::english, Language::french, Tone::natural, {}};
    const AssistDraft draft{t};
    const AssistResult result = draft.result();
    EXPECT_EQ(result, AssistResult{t});
    EXPECT_EQ(result.mode(), WritingMode::translate);
    EXPECT_EQ(result.inputText(), QStringLiteral("Hello"));
    EXPECT_EQ(result.outputText(), QStringLiteral("Bonjour"));

    const RephraseResult r{"Hello", "Bonjour", Language::english, RephraseStyle::warm, {}};
    // The texts are equal, so it is the kind of result that makes these two differ.
    EXPECT_NE(result, AssistResult{r});
    EXPECT_EQ(AssistResult{r}.mode(), WritingMode::rephrase);
    EXPECT_EQ(t.with({{"a", "b", {}}}).notes.size(), 1);
}
