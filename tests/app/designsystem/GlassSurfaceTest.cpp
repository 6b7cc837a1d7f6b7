/*
 * Checks the glass card's backdrop choice, painting, caching and opaque region. Painting is
 * compared against two references kept here: one paints the shadow, layers and border straight
 * onto the target, the other composes whole images and copies them. The caches of GlassSurface and
 * GaussianShadow are shared state, so tests that count entries empty the ones they count first.
 * Widget tests set the environment, then size the card before reading its pixels or its opaque
 * region.
 */
#include "designsystem/GlassSurface.h"

#include "DesignRender.h"
#include "design/ContinuousCorners.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/InsideStroke.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::colourAt;
using test::largestDifference;
using test::near;

// Radius 26, a shadow of radius 30 moved down by 18, and no fill of its own, so the palette's
// glass fill is used.
const GlassStyle panelCard{26, 30, 18, std::nullopt};

TEST(GlassSurfaceTest, BackdropDependsOnStillnessAndCompositor) {
    ThemeEnvironment live;
    EXPECT_EQ(GlassSurface::backdrop(live, true), GlassSurface::Backdrop::translucent);
    EXPECT_EQ(GlassSurface::backdrop(live, false), GlassSurface::Backdrop::opaque);
    // Stillness outranks the compositor: with the same running compositor the answer changes from
    // translucent to flat.
    live.usesStaticBackdrop = true;
    EXPECT_EQ(GlassSurface::backdrop(live, true), GlassSurface::Backdrop::flat);

    const CorvanePalette& givre = CorvanePalette::givre();
    const RGBA pill = CorvanePalette::graphite().orbPillFill;
    // The list runs from bottom to top: the base first, then the tint that is painted over it.
    EXPECT_EQ(GlassSurface::backdropLayers(panelCard, givre, GlassSurface::Backdrop::flat),
              (QList<RGBA>{RGBA::hex(0xEEF1FB), givre.glassFill}));
    EXPECT_EQ(GlassSurface::backdropLayers({23, 22, 12, pill}, givre, GlassSurface::Backdrop::flat),
              (QList<RGBA>{RGBA::hex(0xEEF1FB), pill})); // a given fill wins over the palette
    // Without a compositor one colour remains: the tint already blended over the reference
    // backdrop.
    EXPECT_EQ(GlassSurface::backdropLayers(panelCard, givre, GlassSurface::Backdrop::opaque),
              QList<RGBA>{givre.glassFill.composited(givre.referenceBackdrop())});
    EXPECT_EQ(GlassSurface::shadowColour(CorvanePalette::graphite()), RGBA::hex(0x000000, 0.7 * 0.55));
}

// With the compositor running, the still flag alone picks the backdrop: flat when set, translucent
// when not. The widget is larger than the card by the room for the shadow, so the samples are
// taken relative to cardRect.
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
                // The flat layers, a base and a tint painted in turn, must come out as this single
                // blend of the two.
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
            // The shadow is moved by 18 and has radius 30, together 48, so 60 lies past it.
            EXPECT_EQ(colourAt(image, {cardRect.center().x(), cardRect.bottom() + 60}).alpha(), 0);
            // The border's bright end sits at the top-left, inside the edge.
            const QColor topLeftEdge = colourAt(image, {cardRect.left() + 40, cardRect.top() + 0.25});
            // Both samples lie a quarter point below the top edge, on the stroke drawn inside it,
            // and differ in x alone.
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
    // The last value keeps the shadow outside the card; otherwise it would darken a translucent
    // fill from below.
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
                    // Taken after the direct drawing and before the first cached one, so made
                    // counts what the first cached frame added. Its value is not fixed by the
                    // test; the repeat below must add nothing to it.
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

// The card as whole images, each drawn with one copy on the device's pixel grid: the shadow's image with
// the layers filled over it, and the border stroked into a transparent image of the card's size.
void paintWhole(QPainter& painter, const QRectF& card, const GlassStyle& style, const CorvanePalette& palette,
                GlassSurface::Backdrop backdrop, bool withBackground = true, bool withBorder = true) {
    // The ratio comes from the painter's device, so the images are made at the resolution they are
    // copied to.
    const qreal dpr = painter.device()->devicePixelRatio();
    const ShadowSpec shadow{style.radius,
                            style.shadowRadius,
                            {0, style.shadowY},
                            toQColor(style.shadow.value_or(GlassSurface::shadowColour(palette))),
                            true};
    auto transparent = [dpr](QSizeF size) {
        // Rounded up so that a partly covered last pixel keeps its place: 500.5 points at ratio
        // 1.5 are 750.75 pixels and give 751.
        QImage image(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(dpr);
        return image;
    };
    // The copy belongs to this function, so the layers can be painted on it without touching the
    // image GaussianShadow hands out.
    QImage background = GaussianShadow::image(card.size(), shadow, dpr).copy();
    // Where the image's top-left lies relative to the card's. An origin of (-40, -26), say, puts
    // the card at (40, 26) inside the image, hence -origin in the fill and + origin in the final
    // copy.
    QPointF origin = GaussianShadow::imageOrigin(shadow);
    // GaussianShadow gives a null image for a fully transparent shadow; the layers then get an
    // image of the card's size that starts at its corner.
    if (background.isNull()) {
        background = transparent(card.size());
        origin = {};
    }
    {
        QPainter p(&background);
        p.setRenderHint(QPainter::Antialiasing);
        for (const RGBA& layer : GlassSurface::backdropLayers(style, palette, backdrop))
            p.fillPath(continuousRoundedRect(QRectF(-origin, card.size()), style.radius), toQColor(layer));
    }
    QImage border = transparent(card.size());
    {
        QPainter p(&border);
        // The gradient is laid over this shape, in the image's own coordinates, so it spans the
        // card and not the shadow around it.
        const QRectF shape(QPointF(0, 0), card.size());
        QLinearGradient gradient(shape.topLeft(), shape.bottomRight());
        gradient.setStops(GlassSurface::borderStops(palette));
        strokeInside(p, shape, style.radius,
                     style.stroke ? QBrush(toQColor(*style.stroke)) : QBrush(gradient));
    }
    // As one copy in device pixels where the painter merely moves, else through its transform.
    auto copy = [&](QPointF topLeft, QImage image) {
        image.setDevicePixelRatio(1);
        if (painter.combinedTransform().type() <= QTransform::TxTranslate) {
            painter.save();
            // Cancels the device's ratio, so the units are device pixels and the position can be
            // rounded to a whole one: 40.25 points at ratio 2 are 80.5 and go to 81. The painter's
            // own translation is not part of that rounding.
            painter.scale(1 / dpr, 1 / dpr);
            painter.drawImage(QPointF(std::round(topLeft.x() * dpr), std::round(topLeft.y() * dpr)), image);
            painter.restore();
        } else {
            painter.drawImage(QRectF(topLeft, QSizeF(image.size()) / dpr), image, image.rect());
        }
    };
    if (withBackground)
        copy(card.topLeft() + origin, background);
    if (withBorder)
        copy(card.topLeft(), border);
}

// Cards of any size are painted in pieces (a small card's corners and repeated edges, the border's bands)
// with the pixels of the whole images, on a transparent window and over a picture, at every pixel ratio,
// with the painter moved as a child widget's is (half a pixel at ratio 1.5).
TEST(GlassSurfaceTest, PiecesPaintTheWholeImagesPixels) {
    using Backdrop = GlassSurface::Backdrop;
    // The second size ends between pixels at ratio 1, and the last is lower than two corners of
    // radius 26, which need 52.
    const QList<QSizeF> sizes{{620, 410}, {500.5, 333.25}, {64, 40}};
    for (const GlassStyle& style : {panelCard, GlassSurface::tileStyle(16)})
        for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()})
            for (qreal dpr : {1.0, 1.5, 2.0})
                for (QSizeF size : sizes)
                    for (bool overPicture : {false, true})
                        // The backdrops of the background, then the border (std::nullopt).
                        for (std::optional<Backdrop> backdrop :
                             {std::optional(Backdrop::flat), std::optional(Backdrop::translucent),
                              std::optional(Backdrop::opaque), std::optional<Backdrop>()}) {
                            const QRectF card(QPointF(60, 48), size);
                            auto image = [&](bool whole) {
                                // The 160 added leave room for the shadow around a card placed at
                                // (60, 48) and moved by (13, 7).
                                QImage out((size + QSizeF(160, 160)).toSize() * dpr,
                                           QImage::Format_ARGB32_Premultiplied);
                                out.setDevicePixelRatio(dpr);
                                out.fill(Qt::transparent);
                                QPainter p(&out);
                                if (overPicture) {
                                    const QRectF all(0, 0, out.width() / dpr, out.height() / dpr);
                                    QLinearGradient picture(all.topLeft(), all.bottomRight());
                                    picture.setColorAt(0, QColor(250, 120, 20));
                                    // The alpha of 160 keeps the far end translucent, so blending
                                    // is tested over opaque and over see-through pixels.
                                    picture.setColorAt(1, QColor(20, 90, 200, 160));
                                    p.fillRect(all, picture);
                                }
                                // Comes after the picture, which has to stay in place. At ratio
                                // 1.5 the move is 19.5 by 10.5 pixels.
                                p.translate(13, 7);
                                // A set backdrop draws the background alone and an empty one the
                                // border alone. The flat passed to paintWhole in the second case
                                // does not show, because the background is then not copied.
                                if (whole)
                                    paintWhole(p, card, style, *palette, backdrop.value_or(Backdrop::flat),
                                               bool(backdrop), !backdrop);
                                else if (backdrop)
                                    GlassSurface::paintBackground(p, card, style, *palette, *backdrop);
                                else
                                    GlassSurface::paintBorder(p, card, style, *palette);
                                return out;
                            };
                            // The background is exact. The border's pieces are stroked with the painter
                            // moved: floating-point rounding of the curves and gradient shifts a rare pixel
                            // by a step or two.
                            EXPECT_LE(largestDifference(image(true), image(false)), backdrop ? 0 : 2)
                                << (backdrop ? "background " : "border ") << test::paletteName(*palette)
                                << " ratio " << dpr << " size " << size.width() << "x" << size.height()
                                << " backdrop " << int(backdrop.value_or(Backdrop::flat)) << " radius "
                                << style.radius << (overPicture ? " over a picture" : "");
                        }
}

// The small card the pieces are cut from (and its shadow) is kept once for every card whose far edges fall
// on the same sub-pixel phase, and the border's bands once per size.
TEST(GlassSurfaceTest, NewSizesReuseTheSmallCard) {
    // Both caches are counted below, and the background's shadow is kept in GaussianShadow's.
    GaussianShadow::clearCache();
    GlassSurface::clearCache();
    QImage out(QSize(900, 700) * 2, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(2);
    QPainter p(&out);
    auto paint = [&](QSizeF size) {
        GlassSurface::paintBackground(p, QRectF(QPointF(60, 48), size), panelCard, CorvanePalette::graphite(),
                                      GlassSurface::Backdrop::opaque);
        GlassSurface::paintBorder(p, QRectF(QPointF(60, 48), size), panelCard, CorvanePalette::graphite());
    };
    paint({620, 410});
    EXPECT_EQ(GaussianShadow::cachedCount(), 1);
    EXPECT_EQ(GlassSurface::cachedCount(), 2); // the small card and the border
    // Each of the three sizes adds its border's bands and nothing else: 2 + 3 = 5, with the shadow
    // count still at 1. The height of 410.5 points is 821 whole pixels.
    for (QSizeF size : {QSizeF(620, 460), QSizeF(700, 410.5), QSizeF(800, 600)})
        paint(size); // whole and half points fall on the device grid at ratio 2
    EXPECT_EQ(GaussianShadow::cachedCount(), 1);
    EXPECT_EQ(GlassSurface::cachedCount(), 5);
    // 410.25 points are 820.5 pixels, so a second small card with its shadow is made, and the new
    // size adds a border: 5 + 2 = 7.
    paint({620, 410.25}); // a quarter point is a new phase at ratio 2
    EXPECT_EQ(GaussianShadow::cachedCount(), 2);
    EXPECT_EQ(GlassSurface::cachedCount(), 7);
}

TEST(GlassSurfaceTest, SquareCornersAtRadiusZero) {
    // Radius, shadow radius and shadow offset are all 0. The samples sit a quarter point inside
    // two opposite corners, where a rounded corner would leave partly clear pixels.
    GlassCard card({0, 0, 0, RGBA::hex(0xFF0000)});
    card.setEnvironment(test::stillEnvironment(CorvanePalette::graphite()));
    card.resize(40, 40);
    const QImage image = test::renderWidget(card);
    EXPECT_EQ(colourAt(image, {0.25, 0.25}).alpha(), 255);
    EXPECT_EQ(colourAt(image, {39.75, 39.75}).alpha(), 255);
}

// Whatever the card claims to cover is opaque in its render, to the last device pixel that touches the
// claim, at every pixel ratio and with the card half a pixel off the grid; nothing is claimed where what
// lies behind shows through.
TEST(GlassSurfaceTest, OpaqueRegionIsOpaqueInTheRender) {
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()})
        for (const GlassStyle& style : {panelCard, GlassStyle{12, 14, 8, std::nullopt}, GlassStyle{}})
            for (bool still : {true, false})
                for (qreal dpr : {1.0, 1.5, 2.0}) {
                    GlassCard card(style);
                    ThemeEnvironment environment = test::stillEnvironment(*palette);
                    // Gives a flat or an opaque backdrop, as the compositor is not reported
                    // running until further down.
                    environment.usesStaticBackdrop = still;
                    card.setEnvironment(environment);
                    auto* content = new QWidget;
                    // Odd numbers, so at ratio 1.5 the size is not a whole number of pixels: 301
                    // gives 451.5.
                    content->setFixedSize(301, 187);
                    card.setContent(content);
                    card.adjustSize();
                    EXPECT_TRUE(card.opaqueRegion().isEmpty()) << "not shown";
                    card.show();
                    const QRegion covered = card.opaqueRegion();
                    // Ends the test when nothing is claimed, since the pixel check below would
                    // then look at nothing.
                    ASSERT_FALSE(covered.isEmpty());
                    EXPECT_TRUE(QRegion(card.cardRect().toRect()).contains(covered.boundingRect()));

                    const QPoint offset(13, 7);
                    QImage out((card.size() + QSize(26, 14)) * dpr, QImage::Format_ARGB32_Premultiplied);
                    out.setDevicePixelRatio(dpr);
                    out.fill(Qt::transparent);
                    // DrawChildren without DrawWindowBackground keeps Qt from filling in the
                    // window's background first, which would make see-through pixels look opaque.
                    // The card's own painting still happens.
                    card.render(&out, offset, {}, QWidget::DrawChildren);
                    int checked = 0;
                    int seeThrough = 0;
                    for (const QRect& part : covered.translated(offset)) {
                        // Finds the pixels the part touches, however slightly. QRect's right() is
                        // the last column inside, so 1 is added to get the edge: left 13 and width
                        // 5 at ratio 1.5 run from 19.5 to 27, which gives pixels 19 to 26.
                        const QRect pixels(
                            QPoint(int(std::floor(part.left() * dpr)), int(std::floor(part.top() * dpr))),
                            QPoint(int(std::ceil((part.right() + 1) * dpr)) - 1,
                                   int(std::ceil((part.bottom() + 1) * dpr)) - 1));
                        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                            for (int x = pixels.left(); x <= pixels.right(); ++x, ++checked)
                                seeThrough += qAlpha(out.pixel(x, y)) != 255;
                    }
                    EXPECT_GT(checked, 0);
                    EXPECT_EQ(seeThrough, 0) << test::paletteName(*palette) << " radius " << style.radius
                                             << " ratio " << dpr << (still ? " still" : " opaque");

                    // With a compositor the backdrop turns translucent unless the card is still,
                    // so the claim must be gone exactly when it is not still.
                    card.setCompositorRunning(true);
                    EXPECT_EQ(card.opaqueRegion().isEmpty(), !still) << "a tint over the desktop";
                    // Back to the state in which the region was not empty, so the empty one below
                    // is due to the effect.
                    card.setCompositorRunning(false);
                    card.setGraphicsEffect(new QGraphicsOpacityEffect);
                    EXPECT_TRUE(card.opaqueRegion().isEmpty()) << "drawn through an effect";
                }
}

} // namespace
} // namespace corvane
