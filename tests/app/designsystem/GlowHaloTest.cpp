#include "designsystem/GlowHalo.h"

#include "DesignRender.h"
#include "designsystem/HaloTiming.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::colourAt;

TEST(GlowHaloTest, GradientClosesItsCircleAndOpacityDefaultsToThePalette) {
    EXPECT_EQ(GlowHalo::gradientColours(CorvanePalette::graphite()).size(), 4);
    const QList<QColor> light = GlowHalo::gradientColours(CorvanePalette::givre());
    ASSERT_EQ(light.size(), 5);
    EXPECT_EQ(light.first(), light.last());
    CorvanePalette bare = CorvanePalette::givre();
    bare.glow.clear();
    EXPECT_TRUE(GlowHalo::gradientColours(bare).isEmpty());

    EXPECT_DOUBLE_EQ(GlowHalo::opacity({26, 24, std::nullopt, std::nullopt}, CorvanePalette::givre()), 0.55);
    EXPECT_DOUBLE_EQ(GlowHalo::opacity({26, 24, std::nullopt, 0.0}, CorvanePalette::givre()), 0.0);
}

TEST(GlowHaloTest, RendersAStillHaloAtFortyDegreesAndATurningOneOnTheClock) {
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        const GlowHaloStyle style{26, 24, std::nullopt, 1.0};
        GlowHaloView halo(style);
        const qreal spread = GlowHalo::spread(style);
        halo.resize(QSizeF(240 + 2 * spread, 160 + 2 * spread).toSize());
        ThemeEnvironment environment = test::stillEnvironment(*palette, 1000);
        halo.setEnvironment(environment);
        const QImage still = test::renderWidget(halo);
        const QPointF centre = halo.haloRect().center();
        EXPECT_GT(colourAt(still, centre).alpha(), 200) << test::paletteName(*palette);
        EXPECT_EQ(colourAt(still, {1, 1}).alpha(), 0);
        EXPECT_GT(colourAt(still, halo.haloRect().topLeft() + QPointF(-4, 40)).alpha(), 0)
            << "blurred beyond";
        test::keepRender(still, QStringLiteral("halo-%1").arg(test::paletteName(*palette)));

        // The still angle does not depend on the clock; a turning halo does.
        environment.clock = std::make_shared<ManualAnimationClock>(5000);
        halo.setEnvironment(environment);
        EXPECT_EQ(test::renderWidget(halo), still);
        environment.usesStaticBackdrop = false;
        halo.setEnvironment(environment);
        const QPointF right(halo.haloRect().right() - 10, centre.y());
        const QColor at5000 = colourAt(test::renderWidget(halo), right);
        std::static_pointer_cast<ManualAnimationClock>(
            std::const_pointer_cast<AnimationClock>(environment.clock))
            ->advance(HaloTiming::period(std::nullopt, palette->isDark) / 2);
        EXPECT_FALSE(test::near(colourAt(test::renderWidget(halo), right), at5000, 8)) << "half a turn later";
    }
    GlowHaloView halo({26, 24, std::nullopt, std::nullopt});
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&halo)->state().invisible);
}

} // namespace
} // namespace corvane
