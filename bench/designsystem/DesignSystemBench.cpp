// The paint cost of one frame of a floating card: a 400 × 300 glass card with its outer shadow and a
// turning glow halo behind it, at pixel ratio 2, once the shadow and halo caches are warm. Goal: under
// 3 ms per frame. GlassCardFrame paints everything; the other two split the cost between the halo (which
// changes every frame) and the glass (shadow, fill, border). GlassCardNewSize paints the glass of a card
// as large as a result panel at a size it never had before, every frame: what a panel pays when a result
// changes its height; GlassCardSameSize paints it again at the same size.
#include "design/CorvaneMetrics.h"
#include "design/CorvanePalette.h"
#include "designsystem/GlassSurface.h"
#include "designsystem/GlowHalo.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

constexpr qreal dpr = 2;
const QRectF card(CorvaneMetrics::panelGlowMargin, CorvaneMetrics::panelGlowMargin, 400, 300);
const GlassStyle glass{CorvaneMetrics::panelRadius, 30, 18, std::nullopt};
const GlowHaloStyle halo{CorvaneMetrics::panelRadius, CorvaneMetrics::panelGlowBlur, std::nullopt,
                         std::nullopt};

QImage frame() {
    const QSizeF logical(card.width() + 2 * card.left(), card.height() + 2 * card.top() + 40);
    QImage image((logical * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    return image;
}

ThemeEnvironment liveEnvironment(double& now) {
    ThemeEnvironment environment;
    environment.palette = CorvanePalette::graphite();
    auto clock = std::make_shared<ManualAnimationClock>(787'000'000);
    environment.clock = clock;
    now = clock->now();
    return environment;
}

void paintHalo(QPainter& painter, const ThemeEnvironment& environment, double now) {
    const qreal inset = CorvaneMetrics::panelGlowInset;
    GlowHalo::paint(painter, card.adjusted(inset, inset, -inset, -inset), halo, environment, now);
}

void paintGlass(QPainter& painter, const ThemeEnvironment& environment) {
    GlassSurface::paintBackground(painter, card, glass, environment.palette,
                                  GlassSurface::Backdrop::translucent);
    GlassSurface::paintBorder(painter, card, glass, environment.palette);
}

// Paints `parts` of the frame over and over; the halo takes a new angle every frame.
template <bool withHalo, bool withGlass> void paintFrames(benchmark::State& state) {
    double now = 0;
    const ThemeEnvironment environment = liveEnvironment(now);
    QImage image = frame();
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        if (withHalo)
            paintHalo(painter, environment, now);
        if (withGlass)
            paintGlass(painter, environment);
        painter.end();
        now += 1.0 / 30;
        benchmark::DoNotOptimize(image.constBits());
    }
}

void GlassCardFrame(benchmark::State& state) {
    paintFrames<true, true>(state);
}
BENCHMARK(GlassCardFrame)->Unit(benchmark::kMillisecond);

void HaloOnly(benchmark::State& state) {
    paintFrames<true, false>(state);
}
BENCHMARK(HaloOnly)->Unit(benchmark::kMillisecond);

void GlassOnly(benchmark::State& state) {
    paintFrames<false, true>(state);
}
BENCHMARK(GlassOnly)->Unit(benchmark::kMillisecond);

// The glass of a card as large as a result panel, opaque as without a compositor, at a size from `sizeOf`
// for each frame. The frame is not cleared between paints: the cost measured is the card's alone.
template <typename SizeOf> void paintLargeCards(benchmark::State& state, SizeOf sizeOf) {
    double now = 0;
    const ThemeEnvironment environment = liveEnvironment(now);
    const QSizeF largest(1200, 800);
    const QSizeF logical(largest.width() + 2 * card.left(), largest.height() + 2 * card.top() + 40);
    QImage image((logical * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    int frame = 0;
    for (auto _ : state) {
        const QRectF sized(card.topLeft(), sizeOf(frame++));
        QPainter painter(&image);
        GlassSurface::paintBackground(painter, sized, glass, environment.palette,
                                      GlassSurface::Backdrop::opaque);
        GlassSurface::paintBorder(painter, sized, glass, environment.palette);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void GlassCardNewSize(benchmark::State& state) {
    // Half a point taller every frame, a point wider every 400 frames: never the same size twice.
    paintLargeCards(state,
                    [](int frame) { return QSizeF(1100 + (frame / 400) % 100, 600 + (frame % 400) * 0.5); });
}
BENCHMARK(GlassCardNewSize)->Unit(benchmark::kMillisecond);

void GlassCardSameSize(benchmark::State& state) {
    paintLargeCards(state, [](int) { return QSizeF(1160, 647); });
}
BENCHMARK(GlassCardSameSize)->Unit(benchmark::kMillisecond);

} // namespace
