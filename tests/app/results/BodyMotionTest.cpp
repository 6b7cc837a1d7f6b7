/*
 * Checks the two motions of the result body: explanation cards that pop in one after another, and
 * placeholder bars that pulse while explanations are awaited. The pulse is first tested as a
 * function of elapsed time, then a real body is shown on a manual clock to see when both motions
 * start.
 */
#include "design/AnimationClock.h"
#include "designsystem/PopIn.h"
#include "results/CorrectionBody.h"
#include "results/ExplanationCard.h"
#include "results/ResultParts.h"
#include "results/SkeletonPulse.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// One cycle lasts 1.4 s, 0.7 up and 0.7 down, and then repeats: 2.1 is 1.4 + 0.7, so it is fully
// lit again. A negative time counts as unlit.
TEST(SkeletonPulse, LightsUpAndDimsEveryPointSevenSecondsUnlessStill) {
    struct Case {
        double elapsed;
        double lit;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{0.35, 0.5}, Case{0.7, 1}, Case{1.05, 0.5},
                          Case{1.4, 0}, Case{2.1, 1}}) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_NEAR(SkeletonPulse::lit(c.elapsed), c.lit, 1e-9);
    }
    // A linear rise would already give 0.1 / 0.7, about 0.14.
    EXPECT_LT(SkeletonPulse::lit(0.1), 0.1) << "eased in, not linear";

    const RGBA rest = RGBA::hex(0x1C1C3C, 0.07);
    const RGBA lit = RGBA::hex(0x1C1C3C, 0.16);
    EXPECT_EQ(SkeletonPulse::fill(rest, lit, 0.7, true), lit);
    EXPECT_EQ(SkeletonPulse::fill(rest, lit, 0.7, false), rest) << "reduce motion or a still backdrop";
}

// A finished correction with the given number of explanations. With 0 the text still differs from
// the original, which is the state in which placeholders can stand in.
CorrectionBodyInput withExplanations(int count) {
    QList<Explanation> explanations;
    for (int i = 0; i < count; ++i)
        explanations.append(
            Explanation{MistakeCategory::spelling, QString("Règle %1").arg(i), "", "a", "à", {}, {}});
    CorrectionBodyInput input;
    input.original = "Il a raison.";
    input.correction = CorrectionResult("Il a raison.", "Il à raison.", Language::french, explanations);
    input.stage = ResultStage::ready;
    input.title = "Ta phrase";
    return input;
}

TEST(CorrectionBody, ExplanationCardsEnterOneAfterAnotherAndPlaceholdersPulseOnTheClock) {
    auto clock = std::make_shared<ManualAnimationClock>(100);
    ThemeEnvironment live;
    live.clock = clock;
    CorrectionBody body(live);
    body.setState(withExplanations(3));
    // Lets show() run its usual events, which start the motions, without a window appearing.
    body.setAttribute(Qt::WA_DontShowOnScreen);
    body.show();
    QList<ExplanationCard*> cards;
    for (Card* card : body.findChildren<Card*>())
        if (auto* explanation = dynamic_cast<ExplanationCard*>(card))
            cards.append(explanation);
    ASSERT_EQ(cards.size(), 3);
    std::vector<double> opacities;
    for (ExplanationCard* card : cards) {
        const auto* entrance = qobject_cast<PopInEffect*>(card->graphicsEffect());
        ASSERT_NE(entrance, nullptr);
        ASSERT_TRUE(entrance->hasStarted());
        // Asks for the look 0.25 s after the showing at 100; the clock itself stays put, which is
        // why the bars below also report 100.
        opacities.push_back(entrance->look(100.25).opacity);
    }
    EXPECT_GT(opacities[0], opacities[1]);
    EXPECT_GT(opacities[1], opacities[2]);

    CorrectionBodyInput enriching = withExplanations(0);
    enriching.isEnriching = true;
    body.setState(enriching);
    const QList<SkeletonBar*> bars = body.findChildren<SkeletonBar*>();
    ASSERT_FALSE(bars.isEmpty());
    for (SkeletonBar* bar : bars)
        EXPECT_EQ(bar->shownAt(), std::optional(100.0)) << "the pulse starts when the bar comes on screen";
}

} // namespace
} // namespace corvane
