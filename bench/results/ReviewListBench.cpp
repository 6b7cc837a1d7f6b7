// Deciding and moving through a long review in the wide body: 4000 characters, 70 changes, all explained,
// at pixel ratio 2. Each step rebuilds the change list; the rows out of view are made on the next turn of the
// event loop, and that turn is measured too.
//
// LongReviewMove: the next change becomes the current one; the body updates, lays out and paints what the
// panel's glass shows (1100 × 720 pt). LongReviewAccept: the current change is accepted and the next pending
// one becomes current.
#include "results/LongReviewBody.h"

#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

ReviewInput longReview() {
    QString original, corrected;
    for (int i = 0; i < 70; ++i) {
        original += QStringLiteral("Hier, il a dit que elle viendrait au marché numéro %1. ").arg(i % 10);
        corrected += QStringLiteral("Hier, il a dit qu'elle viendrait au marché numéro %1. ").arg(i % 10);
    }
    const Explanation elision{
        MistakeCategory::spelling, "Élision", "« que » devient « qu' ».", "que elle", "qu'elle", {}, {}};
    ReviewInput input;
    input.correction = CorrectionResult(original, corrected, Language::french, {elision});
    input.review = *CorrectionReview::make(input.correction);
    for (CorrectionReview::Item& item : input.review.items)
        item.explanation = elision;
    input.statuses = {RuleStatus{1, RuleStatus::Review::available}};
    return input;
}

struct Scene {
    LongReviewBody body{[] {
        ThemeEnvironment env;
        env.reducesMotion = true;
        return env;
    }()};
    QImage image{QSize(1100, 720) * 2, QImage::Format_ARGB32_Premultiplied};

    Scene() {
        image.setDevicePixelRatio(2);
        body.setAttribute(Qt::WA_DontShowOnScreen);
    }
    void show(const ReviewInput& input) {
        body.setState(input);
        if (!body.isVisible()) {
            body.resize(1100, 720);
            body.show();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        body.resize(1100, body.layout()->totalHeightForWidth(1100));
        body.layout()->activate();
        image.fill(Qt::black);
        QPainter painter(&image);
        body.render(&painter, QPoint(), QRegion(0, 0, 1100, 720), QWidget::DrawChildren);
        painter.end();
        QCoreApplication::processEvents(); // the rows made after the frame
    }
};

void LongReviewMove(benchmark::State& state) {
    Scene scene;
    ReviewInput input = longReview();
    scene.show(input);
    for (auto _ : state) {
        input.review.currentIndex = (input.review.currentIndex + 1) % input.review.items.size();
        scene.show(input);
    }
    state.counters["changes"] = double(input.review.items.size());
}
BENCHMARK(LongReviewMove)->Unit(benchmark::kMillisecond);

void LongReviewAccept(benchmark::State& state) {
    Scene scene;
    const ReviewInput fresh = longReview();
    ReviewInput input = fresh;
    scene.show(input);
    for (auto _ : state) {
        if (input.review.current().decision != CorrectionReview::Decision::pending) { // all decided
            state.PauseTiming();
            input = fresh;
            scene.show(input);
            state.ResumeTiming();
        }
        input.review = input.review.accepting(); // the next pending change becomes current
        scene.show(input);
    }
}
BENCHMARK(LongReviewAccept)->Unit(benchmark::kMillisecond);

} // namespace
