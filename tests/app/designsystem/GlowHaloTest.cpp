#include "designsystem/GlowHalo.h"

#include "DesignRender.h"
#include "designsystem/HaloTiming.h"

#include <QAccessible>
#include <QConicalGradient>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::colourAt;
using test::largestDifference;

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

// The halo's own conic colouring against Qt's QConicalGradient fill in the SourceIn mode: the same colours,
// turned the same way from the same start, over a shape with soft edges, at the halo's working ratios; eight
// pixels at a time and one at a time give the same pixels.
TEST(GlowHaloTest, ConicColouringMatchesQtsConicalGradient) {
    const QGradientStops stops = GlowHalo::clockwiseStops(GlowHalo::gradientColours(CorvanePalette::givre()));
    for (qreal ratio : {0.25, 1.0})
        for (double angle : {-40.0, 0.0, 137.5, 400.0}) {
            QImage shape(97, 61, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < shape.height(); ++y)
                for (int x = 0; x < shape.width(); ++x) {
                    const int a = (x * 7 + y * 13) % 256;
                    shape.setPixel(x, y, qRgba(a, a, a, a));
                }
            const QPointF centre = QPointF(41.3, 27.8) / ratio;
            QImage qt = shape.copy();
            {
                QPainter painter(&qt);
                painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
                painter.scale(ratio, ratio);
                QConicalGradient gradient(centre, angle);
                gradient.setStops(stops);
                painter.fillRect(QRectF(QPointF(10, 5) / ratio, QSizeF(70, 50) / ratio), gradient);
            }
            QImage own = shape.copy();
            GlowHalo::colourConical(own, QRect(10, 5, 70, 50), centre, ratio, angle, stops);
            EXPECT_LE(largestDifference(qt, own), 1) << "ratio " << ratio << " angle " << angle;
            QImage single = shape.copy();
            GlowHalo::setUsesVectors(false);
            GlowHalo::colourConical(single, QRect(10, 5, 70, 50), centre, ratio, angle, stops);
            GlowHalo::setUsesVectors(true);
            EXPECT_EQ(single, own) << "ratio " << ratio << " angle " << angle;
        }
}

// A panel in small: a 300 × 180 card at (60, 60) over a halo inset by 8, as the panel places them, turning
// on a manual clock.
struct HaloUnderCard {
    ThemedWidget root;
    GlowHaloView* halo = new GlowHaloView({28, 24, std::nullopt, std::nullopt}, &root);
    GlassCard* card = new GlassCard({26, 30, 18, std::nullopt}, &root);
    QWidget* content = new QWidget;

    explicit HaloUnderCard(const CorvanePalette& palette) {
        root.resize(420, 300);
        content->setFixedSize(300, 180);
        card->setContent(content);
        card->adjustSize();
        const QMargins room = card->contentsMargins();
        card->move(QPoint(60, 60) - QPoint(room.left(), room.top()));
        const qreal spread = GlowHalo::spread(halo->style());
        halo->setGeometry(
            QRectF(68, 68, 284, 164).adjusted(-spread, -spread, spread, spread).toAlignedRect());
        ThemeEnvironment environment = test::stillEnvironment(palette);
        environment.usesStaticBackdrop = false;
        setThemeEnvironment(&root, environment);
        root.show();
    }
};

// A halo under a card leaves out what the card covers: the window's picture stays the same, at every pixel
// ratio and half a pixel off the grid, and the halo shows everywhere again while the card is
// drawn through an effect (an entrance fading it in).
TEST(GlowHaloTest, ACoveredHaloLeavesTheWindowsPictureAsItWas) {
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()})
        for (qreal dpr : {1.0, 1.5, 2.0}) {
            HaloUnderCard panel(*palette);
            GlowHaloView* halo = panel.halo;
            auto render = [&](const QRegion& part = {}) {
                QImage out(QSize(434, 314) * dpr, QImage::Format_ARGB32_Premultiplied);
                out.setDevicePixelRatio(dpr);
                out.fill(Qt::transparent);
                // A part lands at the offset: its place in the whole is added.
                panel.root.render(&out, QPoint(13, 7) + part.boundingRect().topLeft(), part,
                                  QWidget::DrawChildren);
                return out;
            };
            const QImage uncovered = render();
            EXPECT_EQ(halo->visibleRegion(), QRegion(halo->rect()));
            halo->setCover(panel.card);
            const QRegion visible = halo->visibleRegion();
            qint64 area = 0;
            for (const QRect& part : visible)
                area += qint64(part.width()) * part.height();
            EXPECT_LT(area, halo->width() * halo->height() / 2) << "most of the halo is under the card";
            const QImage covered = render();
            // Smooth scaling steps its source position along each run from where the run starts: beside
            // what is covered, a run starts elsewhere, and at a fractional ratio a pixel may land a step
            // apart.
            EXPECT_LE(largestDifference(uncovered, covered), dpr == 1.5 ? 1 : 0)
                << test::paletteName(*palette) << " ratio " << dpr;
            if (dpr == 2)
                test::keepRender(covered, QStringLiteral("halo-covered-%1").arg(test::paletteName(*palette)));
            // A repaint of a part (across the card's corner and the halo around it) draws that part as the
            // whole picture has it.
            const QRect part(30, 40, 90, 70);
            const QRect inDevice =
                QRectF(QRectF(part.translated(13, 7)).topLeft() * dpr, QSizeF(part.size()) * dpr)
                    .toAlignedRect()
                    .adjusted(1, 1, -1, -1);
            EXPECT_LE(largestDifference(render(part).copy(inDevice), covered.copy(inDevice)),
                      dpr == 1.5 ? 1 : 0)
                << test::paletteName(*palette) << " ratio " << dpr;

            panel.card->setGraphicsEffect(new QGraphicsOpacityEffect);
            EXPECT_EQ(halo->visibleRegion(), QRegion(halo->rect()));
        }
}

// A turning halo under a card repaints, frame after frame, only what shows of it: what lies inside the
// card is not painted again. Uncovered, its frames repaint everything above it.
TEST(GlowHaloTest, ATurningHalosFramesLeaveTheCardAlone) {
    class Counted : public QWidget {
    public:
        using QWidget::QWidget;
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    for (bool covered : {true, false}) {
        HaloUnderCard panel(CorvanePalette::graphite());
        auto* middle = new Counted(panel.content); // clear of the card's corners
        middle->setGeometry(60, 50, 180, 80);
        middle->show();
        if (covered)
            panel.halo->setCover(panel.card);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel.root));
        QTest::qWait(50);
        middle->paints = 0;
        QTest::qWait(250); // several of the halo's frames, at 30 a second
        if (covered)
            EXPECT_EQ(middle->paints, 0);
        else
            EXPECT_GT(middle->paints, 2);
    }
}

} // namespace
} // namespace corvane
