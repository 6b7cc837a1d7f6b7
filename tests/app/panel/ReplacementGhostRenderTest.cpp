#include "designsystem/DesignRender.h"
#include "designsystem/ThemedWidget.h"
#include "kit/diff/ReplacementPlan.h"
#include "panel/ReplacementOverlay.h"
#include "panel/ReplacementTimeline.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

using namespace corvane;
using namespace Qt::StringLiterals;

namespace {

struct Ink {
    int covered = 0; // pixels with any ink
    int strongest = 0;
};

Ink inkOf(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const int a = qAlpha(image.pixel(x, y)); a > 0) {
                ++ink.covered;
                ink.strongest = std::max(ink.strongest, a);
            }
    return ink;
}

// The overlay's picture of one replaced word, `t` seconds into the animation, at pixel ratio 2.
QImage ghostAt(double t) {
    ReplacementScene scene;
    scene.ghosts.append({u"goed"_s, QRectF(40, 40, 60, 24), false});
    std::unique_ptr<QWidget> overlay(makeReplacementOverlayView(scene, QPointF(0, 0), 1000 - t, nullptr));
    setThemeEnvironment(overlay.get(), test::stillEnvironment(CorvanePalette::givre(), 1000));
    overlay->resize(160, 100);
    return test::renderWidget(*overlay);
}

} // namespace

TEST(ReplacementGhostRender, TheLeavingWordIsBlurredAsItFades) {
    const QImage sharp = ghostAt(0);
    const QImage leaving = ghostAt(0.12);
    test::keepRender(leaving, u"panel-replacement-ghost-leaving"_s);
    const Ink atStart = inkOf(sharp);
    const Ink blurred = inkOf(leaving);
    ASSERT_GT(atStart.covered, 0);
    ASSERT_GT(blurred.covered, 0) << "still visible at 0.12 s";
    const ReplacementTimeline::GhostState state = ReplacementTimeline::ghost(0.12, false);
    ASSERT_GT(state.blur, 1);
    // A blurred word spreads its ink over more pixels, none of them as strong as the faded sharp glyphs.
    EXPECT_GT(blurred.covered, atStart.covered * 1.2);
    EXPECT_LT(blurred.strongest, int(atStart.strongest * state.opacity) - 10);
    EXPECT_TRUE(inkOf(ghostAt(0.4)).covered == 0) << "gone once the fade is over";
}
