// From the assist session publishing the result of a 4000-character correction to the panel's frame
// painted: the coalesced change signal, the root view updating the result panel (card, correction body with
// its diff, footer), and one paint of the whole panel at pixel ratio 2 into a window-sized buffer. Goal:
// under 8 ms, half a 60 Hz frame. Run offscreen (QT_QPA_PLATFORM=offscreen).
//
// PanelResultFrame is the live flow: the request has been loading long enough for the result panel to be
// open (its opening delay passed) and to have made its entrance, then the result arrives. PanelOpensOnResult
// builds the panel for a result that arrives while only the loading pill shows: every widget of the card is
// new and the card paints the first frame of its entrance. The panel is shown (never on screen) with its own
// animation clock, so entrances start and end as they do on screen.
#include "design/AnimationClock.h"
#include "kit/async/AsyncEvent.h"
#include "panel/PanelRootView.h"
#include "panel/PanelViewport.h"
#include "session/CorrectionBenchFixture.h"
#include "support/RunTask.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

// Answers every correction with the prepared result once the gate, when there is one, opens.
class GatedAssistant final : public bench::CorrectingAssistant {
public:
    CorrectionResult result;
    std::shared_ptr<AsyncEvent> gate;
    QCoro::Task<CorrectionResult> correct(QString, AssistContext, std::stop_token,
                                          DraftCallback<CorrectionResult>) override {
        if (auto wait = gate)
            co_await wait->wait();
        co_return CorrectionResult(result); // a copy: a returned member is moved from
    }
};

struct PanelScene {
    std::shared_ptr<GatedAssistant> assistant = std::make_shared<GatedAssistant>();
    bench::CorrectionSessionFixture fixture{assistant};
    PanelViewport viewport;
    PanelRootView root{*fixture.session, fixture.settings, viewport, fixture.timer, PanelActions{}};
    std::shared_ptr<ManualAnimationClock> clock = std::make_shared<ManualAnimationClock>();
    QImage frame;

    PanelScene() {
        const auto& [original, corrected] = bench::correctionTexts();
        assistant->result = CorrectionResult(original, corrected, Language::english);
        ThemeEnvironment environment;
        environment.clock = clock;
        root.setFixedEnvironment(environment);
        root.setAttribute(Qt::WA_DontShowOnScreen);
        root.show();
    }
    // Long enough for every entrance to be over; the finished ones drop their effects.
    void finishEntrances() {
        clock->advance(5);
        paint();
        testing::settle();
    }
    // Fails the run unless the result shows as the wide review of the whole text.
    static bool showsReview(const AssistSession& session, benchmark::State& state) {
        if (session.result() && session.review() && !session.review()->items.isEmpty())
            return true;
        state.SkipWithError("the correction did not show as a review");
        return false;
    }
    // The window's buffer, as large as the panel, cleared, then the panel painted into it.
    void paint() {
        const QSize size = root.size() * 2;
        if (frame.size() != size) {
            frame = QImage(size, QImage::Format_ARGB32_Premultiplied);
            frame.setDevicePixelRatio(2);
        }
        frame.fill(Qt::transparent);
        root.render(&frame, {}, {}, QWidget::DrawChildren);
    }
};

// The measured part of a frame: the result arrives, the panel updates and paints. Out of line, so that
// `valgrind --tool=callgrind --toggle-collect='*arriveAndPaint*'` counts only this.
[[gnu::noinline]] void arriveAndPaint(PanelScene& scene, QCoro::Task<> running) {
    scene.assistant->gate->set();
    testing::runTask(std::move(running));
    testing::settle(4); // the coalesced change reaches the root view, which updates
    scene.paint();
}

void PanelResultFrame(benchmark::State& state) {
    PanelScene scene;
    AssistSession& session = *scene.fixture.session;
    for (auto _ : state) {
        session.dismiss();
        testing::settle();
        scene.assistant->gate = std::make_shared<AsyncEvent>();
        QCoro::Task<> running = session.start(WritingMode::correct);
        testing::settle();
        scene.fixture.timer->advance(PanelRootView::pillAlone); // the result panel opens, still loading
        testing::settle();
        scene.finishEntrances();

        QElapsedTimer clock;
        clock.start();
        arriveAndPaint(scene, std::move(running));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(scene.frame.bits());
        if (!PanelScene::showsReview(session, state))
            break;
    }
    state.counters["height"] = scene.root.height();
}
BENCHMARK(PanelResultFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void PanelOpensOnResult(benchmark::State& state) {
    PanelScene scene;
    AssistSession& session = *scene.fixture.session;
    for (auto _ : state) {
        session.dismiss();
        testing::settle();
        scene.assistant->gate.reset();
        QElapsedTimer clock;
        clock.start();
        testing::runTask(session.start(WritingMode::correct));
        testing::settle(4);
        scene.paint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(scene.frame.bits());
        if (!PanelScene::showsReview(session, state))
            break;
    }
    state.counters["height"] = scene.root.height();
}
BENCHMARK(PanelOpensOnResult)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
