/*
 * Checks how the correction card shows one result as it moves through pending, writing, ready and
 * clean. The helpers build an input for a stage, setState hands it to the body, renderBody lays
 * the body out and paints it, and the tests then read the widget tree back as strings. One body
 * goes through the stages in turn, so the checks also cover what a new state must remove from the
 * previous one. Two further tests cover the sentence view that survives a longer draft and the
 * blending of two fills into one colour.
 */
#include "results/CorrectionBody.h"

#include "ResultRender.h"
#include "results/RunText.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::renderBody;
using test::staticTheme;

// The wrong and right words are fixed at "a" and "à" whatever the category, so a test must not
// read meaning into them.
Explanation explanation(MistakeCategory category, QString title, QString detail, QStringList examples = {}) {
    return Explanation{category, title, detail, "a", "à", examples, {}};
}

// The second explanation has an empty detail and no examples, so the ready stage is also laid out
// with a rule that is just a title.
CorrectionResult sample() {
    return CorrectionResult(
        "Il a raison, je pense que on doit partir maintenant.",
        "Il a raison, je pense qu'on doit partir maintenant.", Language::french,
        {explanation(MistakeCategory::spelling, "Élision devant une voyelle",
                     "« que » devient « qu' » devant un mot qui commence par une voyelle.",
                     {"Je pense qu'il vient.", "Qu'on se le dise."}),
         explanation(MistakeCategory::agreement, "Accord du participe", "")});
}

CorrectionBodyInput inputFor(std::optional<CorrectionResult> correction, ResultStage stage) {
    CorrectionBodyInput input;
    input.original = "Il a raison, je pense que on doit partir maintenant.";
    input.correction = std::move(correction);
    input.stage = stage;
    input.title = "Ta phrase";
    return input;
}

// Matching on the returned list compares whole entries, so an expected string must equal a
// widget's full text. A RunText gives its text; another widget counts only if it has an accessible
// name. The root itself is not visited.
QStringList texts(const QWidget& root) {
    QStringList out;
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (const auto* text = qobject_cast<const RunText*>(widget))
            out << text->text();
        else if (!widget->accessibleName().isEmpty())
            out << widget->accessibleName();
    }
    return out;
}

// The parameter is a pointer to a palette, so the palettes named in the instantiation must outlive
// the whole test run.
class CorrectionBodyRender : public testing::TestWithParam<const CorvanePalette*> {};

TEST_P(CorrectionBodyRender, StreamingReadyAndCleanPhases) {
    const CorvanePalette& palette = *GetParam();
    const QString suffix = QString("-") + test::paletteName(palette);

    CorrectionBody body(staticTheme(palette));
    // Kept in a variable because the draft below is built from its original, which keeps the two
    // texts the same.
    CorrectionBodyInput pending = inputFor(std::nullopt, ResultStage::pending);
    body.setState(pending);
    renderBody(body, 480, "correction-pending" + suffix);
    EXPECT_TRUE(texts(body).contains("POURQUOI ?"));

    body.setState(inputFor(
        CorrectionResult::draft(pending.original, "Il a raison, je pense qu'on doit", Language::french),
        ResultStage::writing));
    renderBody(body, 480, "correction-writing" + suffix);
    // The draft stops in mid-sentence, yet the replaced word must already be announced as an
    // insertion.
    EXPECT_TRUE(body.sentence()->accessibleName().contains("ajouté : qu'on"));

    // Statuses pair with the explanations by position: the spelling rule was met 3 times and joins
    // when used, the agreement rule once and is available.
    CorrectionBodyInput ready = inputFor(sample(), ResultStage::ready);
    ready.statuses = {RuleStatus{3, RuleStatus::Review::joinsWhenUsed},
                      RuleStatus{1, RuleStatus::Review::available}};
    ready.outcome = ChallengeQuiz::Outcome::perfect;
    ready.challengeQuestionCount = 2;
    body.setState(ready);
    const QImage image = renderBody(body, 480, "correction-ready" + suffix);
    const QStringList shown = texts(body);
    EXPECT_TRUE(shown.contains("2 corrections"));
    EXPECT_TRUE(shown.contains("DÉFI TERMINÉ"));
    EXPECT_TRUE(shown.contains("Deux sur deux, du premier coup"));
    EXPECT_TRUE(shown.contains("3e fois ce mois"));
    // The image is measured in device pixels at ratio 2 with 20 points of margin on each side, so
    // 400 pixels is 200 points, or 160 points of body.
    EXPECT_GT(image.height(), 400);

    // The spy has to exist before the click, since it records just the signals sent after it is
    // connected.
    QSignalSpy revise(&body, &ResultBody::reviseRule);
    const auto buttons = body.findChildren<QAbstractButton*>();
    // Fatal on purpose: the lines below index the first button.
    ASSERT_EQ(buttons.size(), 1) << "only the available rule offers the review-later control";
    EXPECT_EQ(buttons[0]->accessibleName(), "+ Réviser plus tard");
    buttons[0]->click();
    ASSERT_EQ(revise.size(), 1);
    EXPECT_EQ(revise[0][0].toInt(), 1);

    // Original and corrected text are equal, so there is no diff to draw and sentence() must go
    // back to null. The expected text lacks the final newline, and it comes from the correction,
    // because inputFor still fills input.original with the longer sentence.
    body.setState(
        inputFor(CorrectionResult("Il a raison.\n", "Il a raison.\n", Language::french), ResultStage::ready));
    renderBody(body, 480, "correction-clean" + suffix);
    EXPECT_EQ(body.sentence(), nullptr);
    EXPECT_TRUE(texts(body).contains("Il a raison."));
}

INSTANTIATE_TEST_SUITE_P(Palettes, CorrectionBodyRender,
                         testing::Values(&CorvanePalette::graphite(), &CorvanePalette::givre()));

TEST(CorrectionBody, StreamingUpdatesTheSentenceInPlace) {
    CorrectionBody body(staticTheme(CorvanePalette::graphite()));
    const QString original = "Il a raison, je pense que on doit partir maintenant.";
    body.setState(
        inputFor(CorrectionResult::draft(original, "Il a raison,", Language::french), ResultStage::writing));
    // Taken before the second draft arrives and compared afterwards: the pointer stays usable only
    // because the body updates this view instead of building another.
    RunText* sentence = body.sentence();
    body.setState(
        inputFor(CorrectionResult::draft(original, "Il a raison, je pense qu'on doit", Language::french),
                 ResultStage::writing));
    EXPECT_EQ(body.sentence(), sentence) << "a longer draft keeps the same sentence view";
    EXPECT_TRUE(sentence->accessibleName().contains("supprimé : que on"));
}

TEST(RunColours, AFillLaidOverTheFocusFillIsOneBlendedColour) {
    const CorvanePalette& palette = CorvanePalette::givre();
    // The first ink lies on top and the second beneath it. Swapping them would leave the alpha at
    // about 0.26 but change the mixed colour.
    const QColor blended = fillColour(RunFill{Ink::insertionFill, Ink::focusFill}, palette);
    const RGBA expected = palette.insertionFill.over(palette.focusFill);
    EXPECT_EQ(blended, toQColor(expected));
    // #16A34A at 0.16 over #4F46E5 at 0.12: alpha 0.16 + 0.12 × 0.84.
    EXPECT_NEAR(blended.alphaF(), 0.16 + 0.12 * 0.84, 1e-3);
    EXPECT_EQ(fillColour(RunFill{Ink::deletionFill}, palette), toQColor(palette.deletionFill));
}

} // namespace
} // namespace corvane
