// One displayed frame of the 64-point orb: producing the frame and painting it at pixel ratio 2, per state.
#include "orb/OrbPainter.h"
#include "orb/OrbPresets.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace corvane::orb;

void frameAndPaint(benchmark::State& bench, OrbState state) {
    // 128 device pixels at ratio 2 give a 64 by 64 logical surface, matching the rectangle painted
    // below.
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const ResolvedPreset preset = resolvePreset(state, OrbSize::px64);
    // A live time of the order of 10⁹ s, advancing one 60 Hz frame per iteration.
    double now = 787'000'000.0;
    std::size_t marks = 0;
    for (auto _ : bench) {
        // The image is reused, so without this clear translucent marks would build up across
        // frames; its cost is part of the timing.
        image.fill(Qt::transparent);
        const OrbTime time = orbTime(preset.speed, 1, false, std::nullopt, now);
        const OrbFrame frame = orbFrame(preset, 64, time.t);
        QPainter painter(&image);
        paintOrbFrame(painter, frame, 64, QRectF(0, 0, 64, 64), false);
        painter.end();
        marks = frame.dots.size() + frame.lines.size();
        benchmark::DoNotOptimize(image.constBits());
        // Needs a double: near 787,000,000 a float's spacing is 64, so adding 1/60 would change
        // nothing.
        now += 1.0 / 60;
    }
    // Holds the last frame's dots plus lines, not an average over iterations.
    bench.counters["marks"] = double(marks);
}

void frameOnly(benchmark::State& bench, OrbState state) {
    const ResolvedPreset preset = resolvePreset(state, OrbSize::px64);
    // Speed is already multiplied in, so a 1/60 s frame advances t by speed / 60, without calling
    // orbTime.
    double t = 787'000'000.0 * preset.speed;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(orbFrame(preset, 64, t));
        t += preset.speed / 60;
    }
}

void registerAll() {
    for (OrbState state : corvane::allCases<OrbState>()) {
        const std::string name = rawValue(state).toStdString();
        benchmark::RegisterBenchmark(("OrbFrameAndPaint64/" + name).c_str(), frameAndPaint, state)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("OrbFrameOnly64/" + name).c_str(), frameOnly, state)
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Must precede QGuiApplication, whose constructor loads the platform plugin; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerAll();
    // Runs after QGuiApplication has removed the Qt options from argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
