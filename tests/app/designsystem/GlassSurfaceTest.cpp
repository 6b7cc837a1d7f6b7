#include "designsystem/GlassSurface.h"

#include "DesignRender.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::colourAt;
using test::near;

const GlassStyle panelCard{26, 30, 18, std::nullopt};

TEST(GlassSurfaceTest, BackdropDependsOnStillnessAndCompositor) {
    ThemeEnvironment live;
    EXPECT_EQ(GlassSurface::backdrop(live, true), GlassSurface::Backdrop::translucent);
    EXPECT_EQ(GlassSurface::backdrop(live, false), GlassSurface::Backdrop::opaque);
    live.usesStaticBackdrop = true;
    EXPECT_EQ(GlassSurface::backdrop(live, true), GlassSurface::Backdrop::flat);

    const CorvanePalette& givre = CorvanePalette::givre();
    const RGBA pill = CorvanePalette::graphite().orbPillFill;
    EXPECT_EQ(GlassSurface::backdropLayers(panelCard, givre, GlassSurface::Backdrop::flat),
              (QList<RGBA>{RGBA::hex(0xEEF1FB), givre.glassFill}));
    EXPECT_EQ(GlassSurface::backdropLayers({23, 22, 12, pill}, givre, GlassSurface::Backdrop::flat),
              (QList<RGBA>{RGBA::hex(0xEEF1FB), pill})); // a given fill wins over the palette
    EXPECT_EQ(GlassSurface::backdropLayers(panelCard, givre, GlassSurface::Backdrop::opaque),
              QList<RGBA>{givre.glassFill.composited(givre.referenceBackdrop())});
    EXPECT_EQ(GlassSurface::shadowColour(CorvanePalette::graphite()), RGBA::hex(0x000000, 0.7 * 0.55));
}

TEST(GlassSurfaceTest, CardRendersFillBorderAndAShadowOnlyOutside) {
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        for (bool still : {true, false}) {
            GlassCard card(panelCard);
            ThemeEnvironment environment = test::stillEnvironment(*palette);
            environment.usesStaticBackdrop = still;
            card.setEnvironment(environment);
            card.setCompositorRunning(true);
            auto* content = new QWidget;
            content->setFixedSize(200, 120);
            card.setContent(content);
            card.adjustSize();
            const QImage image = test::renderWidget(card);
            const QRectF cardRect = card.cardRect();
            EXPECT_EQ(cardRect.size(), QSizeF(200, 120)) << "the card takes the content's size";
            EXPECT_EQ(content->geometry(), cardRect.toRect());

            const QColor middle = colourAt(image, cardRect.center());
            if (still) {
                const QColor expected =
                    toQColor(palette->glassFill.composited(GlassSurface::staticBase(*palette)));
                EXPECT_TRUE(near(middle, expected))
                    << test::paletteName(*palette) << middle.name().toStdString();
            } else {
                // Translucent: exactly the tint, with nothing of the shadow showing through.
                EXPECT_NEAR(middle.alpha(), palette->glassFill.alpha * 255, 1.5)
                    << test::paletteName(*palette);
            }
            // Below the card, the shadow; a bit beyond its reach, nothing.
            EXPECT_GT(colourAt(image, {cardRect.center().x(), cardRect.bottom() + 12}).alpha(), 20);
            EXPECT_EQ(colourAt(image, {cardRect.center().x(), cardRect.bottom() + 60}).alpha(), 0);
            // The border's bright end sits at the top-left, inside the edge.
            const QColor topLeftEdge = colourAt(image, {cardRect.left() + 40, cardRect.top() + 0.25});
            const QColor middleEdge = colourAt(image, {cardRect.center().x(), cardRect.top() + 0.25});
            EXPECT_GT(topLeftEdge.lightness(), middleEdge.lightness()) << test::paletteName(*palette);
            test::keepRender(image, QStringLiteral("glass-%1-%2")
                                        .arg(test::paletteName(*palette), still ? "still" : "translucent"));
        }
    }
}

TEST(GlassSurfaceTest, SquareCornersAtRadiusZero) {
    GlassCard card({0, 0, 0, RGBA::hex(0xFF0000)});
    card.setEnvironment(test::stillEnvironment(CorvanePalette::graphite()));
    card.resize(40, 40);
    const QImage image = test::renderWidget(card);
    EXPECT_EQ(colourAt(image, {0.25, 0.25}).alpha(), 255);
    EXPECT_EQ(colourAt(image, {39.75, 39.75}).alpha(), 255);
}

} // namespace
} // namespace corvane
