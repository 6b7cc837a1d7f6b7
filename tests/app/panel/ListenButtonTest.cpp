#include "design/SymbolIcon.h"
#include "designsystem/DesignRender.h"
#include "designsystem/WindowTimeline.h"
#include "panel/ListeningLayout.h"
#include "panel/ListeningViews.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace Qt::StringLiterals;

namespace {

constexpr double step = ListeningLayout::iconLayerStep;
constexpr double dim = ListeningLayout::iconDimmedOpacity;

// Which layers stand at full strength.
std::vector<int> fullLayers(const std::vector<double>& opacities) {
    std::vector<int> out;
    for (std::size_t i = 0; i < opacities.size(); ++i)
        if (opacities[i] > 0.999)
            out.push_back(int(i));
    return out;
}

} // namespace

TEST(ListenButtonIcon, LayersLightOneAfterAnotherAndAroundAgain) {
    struct Row {
        double elapsed;
        std::vector<int> full;
    };
    // The highlight stands on layer i half a step into its turn.
    const Row rows[] = {
        {0.5 * step, {0}},
        {3.5 * step, {3}},
        {6.5 * step, {6}},
        {7.5 * step, {0}},                  // the last layer hands over to the first
        {100 * 7 * step + 2.5 * step, {2}}, // long readings keep cycling
        {-1, {}}, // a clock behind the start counts as the start: between layers 6 and 0
    };
    for (const Row& row : rows) {
        const std::vector<double> o = ListeningLayout::iconLayerOpacities(7, row.elapsed, true);
        ASSERT_EQ(o.size(), 7u);
        EXPECT_EQ(fullLayers(o), row.full) << "elapsed " << row.elapsed;
        for (double v : o) {
            EXPECT_GE(v, dim - 1e-9);
            EXPECT_LE(v, 1 + 1e-9);
        }
    }
    // Between two turns both layers are half lit, and the rest stay dimmed.
    const std::vector<double> between = ListeningLayout::iconLayerOpacities(7, 4 * step, true);
    EXPECT_NEAR(between[3], dim + (1 - dim) / 2, 1e-9);
    EXPECT_NEAR(between[4], dim + (1 - dim) / 2, 1e-9);
    EXPECT_NEAR(between[0], dim, 1e-9);
    // At the very start, the highlight comes in over the first layer from behind the last.
    const std::vector<double> start = ListeningLayout::iconLayerOpacities(7, 0, true);
    EXPECT_NEAR(start[0], start[6], 1e-9);
    EXPECT_GT(start[0], dim);
}

TEST(ListenButtonIcon, StillWhenMotionIsOffAndEmptyWithoutLayers) {
    EXPECT_EQ(ListeningLayout::iconLayerOpacities(7, 0.3, false), std::vector<double>(7, 1.0));
    EXPECT_TRUE(ListeningLayout::iconLayerOpacities(0, 0.3, true).empty());
}

TEST(ListenButtonIcon, SymbolLayersAreItsParts) {
    EXPECT_EQ(SymbolIcon::layers(u"waveform"_s, QFont::DemiBold).size(), 7) << "one per bar";
    EXPECT_EQ(SymbolIcon::layers(u"speaker.wave.2"_s, QFont::DemiBold).size(), 3)
        << "the speaker, then each wave";
    EXPECT_TRUE(SymbolIcon::layers(u"no.such.symbol"_s).isEmpty());
    // Together the layers cover what the one outline covers.
    QPainterPath all;
    for (const QPainterPath& layer : SymbolIcon::layers(u"waveform"_s, QFont::DemiBold))
        all = all.united(layer);
    const QRectF whole = SymbolIcon::outline(u"waveform"_s, QFont::DemiBold).boundingRect();
    EXPECT_NEAR(all.boundingRect().left(), whole.left(), 1e-6);
    EXPECT_NEAR(all.boundingRect().right(), whole.right(), 1e-6);
    EXPECT_NEAR(all.boundingRect().height(), whole.height(), 1e-6);
}

TEST(ListenButtonIcon, ThePlayingButtonMovesOnItsWindowsClockAndStandsStillInAStillPicture) {
    const CorvanePalette& palette = CorvanePalette::graphite();
    auto clock = std::make_shared<ManualAnimationClock>(1000);
    ThemeEnvironment live = test::stillEnvironment(palette);
    live.usesStaticBackdrop = false;
    live.clock = clock;

    ListenButton button(true);
    setThemeEnvironment(&button, live);
    button.resize(button.sizeHint());
    const QImage first = test::renderWidget(button);
    EXPECT_TRUE(WindowTimeline::of(&button)->isRunning()) << "a playing button asks for its next frame";
    clock->advance(3 * step);
    const QImage later = test::renderWidget(button);
    EXPECT_NE(first, later) << "the highlight moved to another bar";
    clock->advance(4 * step);
    EXPECT_EQ(test::renderWidget(button), first) << "one turn later it stands where it started";
    test::keepRender(later, u"panel-listen-button-playing-frame"_s);

    // Stopped, then playing again: the highlight starts over from the first bar.
    button.setPlaying(false);
    test::renderWidget(button);
    button.setPlaying(true);
    clock->advance(1.7);
    EXPECT_EQ(test::renderWidget(button), first);

    ListenButton still(true);
    setThemeEnvironment(&still, test::stillEnvironment(palette, 1000));
    still.resize(still.sizeHint());
    const QImage a = test::renderWidget(still);
    EXPECT_FALSE(WindowTimeline::of(&still)->isRunning());
    EXPECT_NE(a, first) << "every bar at full strength";
}
