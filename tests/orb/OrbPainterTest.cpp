/*
 * Checks how an orb frame becomes pixels: the grey and opacity of a mark, the moment in time to
 * show, the order and scale of drawing, and PNG snapshots. Small hand-made frames are tested at
 * exact pixels, while generated ones are painted by both the fast and the vector painter and
 * compared within limits. The last test lays all states out on one sheet. Canvases carry a device
 * pixel ratio, so painting is in points but pixels are read back in device pixels.
 */
#include "orb/OrbPainter.h"

#include "app/support/RenderOutput.h"
#include "orb/OrbPresets.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace corvane::orb {
namespace {

TEST(OrbPainterTest, GreysAreClampedInvertedAndQuantised) {
    struct Case {
        double white;
        bool dark;
        int grey;
    };
    // The value is clamped to 0..1, inverted for dark, then scaled: 0.2 gives 51, or 204 when
    // dark. Not a number counts as 0, so it is black in light and would be white in dark.
    const Case cases[] = {
        {0.2, false, 51},  {0.2, true, 204}, {1.4, false, 255}, {1.4, true, 0}, {-0.3, false, 0},
        {-0.3, true, 255}, {NAN, false, 0},  {0.5, false, 128}, // 127.5 rounds away from zero
    };
    for (const Case& c : cases) {
        const QColor colour = orbColour(c.white, 0.5, c.dark);
        EXPECT_EQ(colour.red(), c.grey) << c.white << " " << c.dark;
        EXPECT_EQ(colour.green(), c.grey);
        EXPECT_EQ(colour.blue(), c.grey);
        // QColor stores alpha as an integer, so 0.5 does not come back exactly.
        EXPECT_NEAR(colour.alphaF(), 0.5, 1e-3);
    }
}

TEST(OrbPainterTest, TimeChoice) {
    struct Case {
        const char* what;
        double viewSpeed;
        bool still;
        std::optional<double> frozen;
        double now;
        double t;
        bool animating;
    };
    const double rate = 1.885; // working at 64
    // A frozen time wins over everything and is taken as it is, without either speed. Paused orbs
    // ignore the clock and use 0.6 times both speeds, here 0.6 * 1.885 = 1.131. Otherwise the
    // clock is scaled: 1.885 * 10 = 18.85. A view speed of zero holds t at 0 yet still counts as
    // animating.
    const Case cases[] = {
        {"frozen", 1, false, 1.2, 500, 1.2, false},
        {"frozen ignores speed", 2, false, 1.2, 500, 1.2, false},
        {"frozen wins over still", 1, true, 1.2, 500, 1.2, false},
        {"paused", 1, true, std::nullopt, 500, 0.6 * rate, false},
        {"paused at double speed", 2, true, std::nullopt, 500, 0.6 * rate * 2, false},
        {"animating", 1, false, std::nullopt, 10, rate * 10, true},
        {"speed zero", 0, false, std::nullopt, 10, 0, true},
    };
    for (const Case& c : cases) {
        const OrbTime time = orbTime(rate, c.viewSpeed, c.still, c.frozen, c.now);
        EXPECT_DOUBLE_EQ(time.t, c.t) << c.what;
        EXPECT_EQ(time.animating, c.animating) << c.what;
    }
}

// Makes a transparent canvas sized in points: 32 points at ratio 2 is 64 pixels. The fill is
// needed because a new QImage holds undefined pixels.
QImage canvas(QSize points, double ratio) {
    QImage image((QSizeF(points) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

TEST(OrbPainterTest, LinesFirstThenDotsScaledToTheDisplay) {
    OrbFrame frame;
    frame.lines.push_back({0, 32, 64, 32, 0, 1, 4}); // black line across the middle
    frame.dots.push_back({32, 32, 0, 6, 1, 1});      // white dot over it
    QImage image = canvas({32, 32}, 2);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&image);
        paintOrbFrame(p, frame, 64, QRectF(0, 0, 32, 32), false); // displayed at half size
    }
    // Halving the frame and doubling for the display cancel out, so one frame unit is one pixel.
    // The line covers rows 30 to 34 and the dot reaches 6 pixels from its centre: 4 above is dot
    // only, 8 above is empty.
    EXPECT_EQ(image.pixelColor(32, 32), QColor(Qt::white)); // dot above the line, centre at (16, 16) pt
    EXPECT_EQ(image.pixelColor(4, 32), QColor(Qt::black));  // the line outside the dot
    EXPECT_EQ(qAlpha(image.pixel(32, 32 - 8)), 0);          // dot radius 3 pt after scaling: 6 px
    EXPECT_EQ(image.pixelColor(32, 32 - 4), QColor(Qt::white));
}

// The fast rasteriser draws the same picture as one antialiased ellipse per dot, up to rim shading.
TEST(OrbPainterTest, RasterisedFrameMatchesTheVectorPicture) {
    for (OrbState state : allCases<OrbState>()) {
        for (const bool dark : {false, true}) {
            const OrbFrame frame = orbFrame(state, OrbSize::px64, 2.5);
            QImage fast = canvas({70, 70}, 2);
            QImage vector = canvas({70, 70}, 2);
            const QRectF target(3.25, 2.5, 64, 64); // off the pixel grid on purpose
            {
                QPainter p(&fast);
                paintOrbFrame(p, frame, 64, target, dark);
            }
            {
                QPainter p(&vector);
                paintOrbFrameVector(p, frame, 64, target, dark);
            }
            double total = 0;
            int worst = 0;
            for (int y = 0; y < fast.height(); ++y)
                for (int x = 0; x < fast.width(); ++x) {
                    const QRgb a = fast.pixel(x, y);
                    const QRgb b = vector.pixel(x, y);
                    // Blue is left out because the marks are grey, so it would repeat red and
                    // green.
                    const int d = std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                            std::abs(qGreen(a) - qGreen(b))});
                    total += d;
                    worst = std::max(worst, d);
                }
            const double mean = total / (fast.width() * fast.height());
            // Much of the 140 by 140 image is empty, so the mean alone could hide a few badly
            // wrong pixels; the limit on the worst one catches those.
            EXPECT_LT(mean, 1.2) << rawValue(state).toStdString() << " dark " << dark;
            EXPECT_LT(worst, 48) << rawValue(state).toStdString() << " dark " << dark;
        }
    }
}

TEST(OrbPainterTest, SnapshotSizesAndDarkInversion) {
    const auto decode = [](const QByteArray& png) { return QImage::fromData(png, "PNG"); };
    const QImage big = decode(orbSnapshotPng(OrbState::working, OrbSize::px64, false, 1.2, 2));
    EXPECT_EQ(big.size(), QSize(128, 128));
    EXPECT_EQ(decode(orbSnapshotPng(OrbState::working, OrbSize::px20, false, 1.2, 1)).size(), QSize(20, 20));
    // A ratio of zero or not a number must give empty bytes rather than an image.
    EXPECT_TRUE(orbSnapshotPng(OrbState::working, OrbSize::px20, false, 1.2, 0).isEmpty());
    EXPECT_TRUE(orbSnapshotPng(OrbState::working, OrbSize::px20, false, 1.2, NAN).isEmpty());
    EXPECT_EQ(orbSnapshotPng(OrbState::shaping, OrbSize::px64, true, 3, 2),
              orbSnapshotPng(OrbState::shaping, OrbSize::px64, true, 3, 2));
    // The morph's dots are grey 0.1: dark where light, light where dark, at the same places.
    const QImage light = decode(orbSnapshotPng(OrbState::shaping, OrbSize::px64, false, 0, 2))
                             .convertToFormat(QImage::Format_ARGB32);
    const QImage dark = decode(orbSnapshotPng(OrbState::shaping, OrbSize::px64, true, 0, 2))
                            .convertToFormat(QImage::Format_ARGB32);
    // The same state and time as the snapshots, so the first dot's position tells where to look;
    // times 2 turns it into pixels.
    const OrbFrame frame = orbFrame(OrbState::shaping, OrbSize::px64, 0);
    const QPoint centre = (QPointF(frame.dots[0].x, frame.dots[0].y) * 2).toPoint();
    EXPECT_EQ(light.pixelColor(centre), QColor(26, 26, 26));
    // 0.9 * 255 = 229.5 rounds to 230, whereas inverting the rounded 26 would give 229: the
    // inversion comes before the rounding.
    EXPECT_EQ(dark.pixelColor(centre), QColor(230, 230, 230));
    EXPECT_EQ(qAlpha(light.pixel(0, 0)), 0);
}

// Every state at both sizes in both themes, at its still time, on the grounds the orb sits on: a sheet
// for a person to look at.
TEST(OrbPainterTest, StateSheetRender) {
    constexpr double cell = 80;
    const auto states = allCases<OrbState>();
    QImage image = canvas(QSize(int(cell * 4), int(cell * states.size())), 2);
    {
        QPainter p(&image);
        for (std::size_t row = 0; row < states.size(); ++row) {
            for (int col = 0; col < 4; ++col) {
                const bool dark = col % 2 == 1;
                // The columns are 64 light, 64 dark, 20 light and 20 dark.
                const OrbSize size = col < 2 ? OrbSize::px64 : OrbSize::px20;
                const QRectF box(col * cell, row * cell, cell, cell);
                p.fillRect(box, dark ? QColor(0x14, 0x14, 0x1C) : QColor(0xF4, 0xF5, 0xFA));
                const ResolvedPreset preset = resolvePreset(states[row], size);
                // With still set, the clock value 0 plays no part: t is 0.6 times the preset's
                // speed.
                const OrbTime time = orbTime(preset.speed, 1, true, std::nullopt, 0);
                const double n = rawValue(size);
                const QRectF target(box.center().x() - n / 2, box.center().y() - n / 2, n, n);
                paintOrbFrame(p, orbFrame(preset, n, time.t), n, target, dark);
            }
        }
    }
    test::keepRender(image, QStringLiteral("orb-states"));
    // Each 64-point orb leaves ink near its centre on both grounds.
    for (std::size_t row = 0; row < states.size(); ++row) {
        // Samples 21 by 21 points around the centre of the first column's cell, the 64-point orb
        // on the light ground.
        int inked = 0;
        for (int dy = -20; dy <= 20; dy += 2)
            for (int dx = -20; dx <= 20; dx += 2) {
                const QColor c =
                    image.pixelColor(int(2 * (cell / 2 + dx)), int(2 * (row * cell + cell / 2 + dy)));
                // The light ground's red is 0xF4, above the limit, so bare ground adds nothing.
                inked += c.red() < 0xE0;
            }
        EXPECT_GT(inked, 10) << rawValue(states[row]).toStdString();
    }
}

} // namespace
} // namespace corvane::orb
