#include "designsystem/GlassSurface.h"

#include "DesignRender.h"
#include "design/ContinuousCorners.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/InsideStroke.h"

#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::colourAt;
using test::largestDifference;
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

// The card painted straight from its parts, with nothing cached.
void paintDirectly(QPainter& p, const QRectF& card, const GlassStyle& style, const CorvanePalette& palette,
                   GlassSurface::Backdrop backdrop) {
    GaussianShadow::paint(p, card,
                          {style.radius,
                           style.shadowRadius,
                           {0, style.shadowY},
                           toQColor(style.shadow.value_or(GlassSurface::shadowColour(palette))),
                           true});
    p.setRenderHint(QPainter::Antialiasing);
    for (const RGBA& layer : GlassSurface::backdropLayers(style, palette, backdrop))
        p.fillPath(continuousRoundedRect(card, style.radius), toQColor(layer));
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setStops(GlassSurface::borderStops(palette));
    strokeInside(p, card, style.radius, style.stroke ? QBrush(toQColor(*style.stroke)) : QBrush(gradient));
}

TEST(GlassSurfaceTest, CachedCardLooksLikeItsPartsAndIsMadeOncePerLook) {
    GlassSurface::clearCache();
    const QRectF card(40, 30, 160, 90);
    for (const GlassStyle& style : {panelCard, GlassSurface::tileStyle(16)})
        for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()})
            for (auto backdrop : {GlassSurface::Backdrop::flat, GlassSurface::Backdrop::translucent,
                                  GlassSurface::Backdrop::opaque})
                for (qreal dpr : {1.0, 2.0}) {
                    auto image = [&](bool cached) {
                        QImage out(QSize(240, 180) * dpr, QImage::Format_ARGB32_Premultiplied);
                        out.setDevicePixelRatio(dpr);
                        out.fill(Qt::transparent);
                        QPainter p(&out);
                        if (cached) {
                            GlassSurface::paintBackground(p, card, style, *palette, backdrop);
                            GlassSurface::paintBorder(p, card, style, *palette);
                        } else {
                            paintDirectly(p, card, style, *palette, backdrop);
                        }
                        return out;
                    };
                    const QImage direct = image(false);
                    const int before = GlassSurface::cachedCount();
                    const QImage first = image(true);
                    const int made = GlassSurface::cachedCount() - before;
                    EXPECT_LE(largestDifference(first, direct), 2)
                        << test::paletteName(*palette) << " backdrop " << int(backdrop) << " ratio " << dpr
                        << " radius " << style.radius;
                    // Another frame of the same look is drawn from the cache, identically.
                    EXPECT_EQ(image(true), first);
                    EXPECT_EQ(GlassSurface::cachedCount() - before, made);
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
