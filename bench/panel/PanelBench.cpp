// From the assist session publishing the result of a 4000-character correction to the panel's frame
// painted: the coalesced change signal, the root view updating the result panel (card, correction body with
// its diff, footer), and one paint of the whole panel at pixel ratio 2 into a window-sized buffer. Goal:
// under 8 ms, half a 60 Hz frame. Run offscreen (QT_QPA_PLATFORM=offscreen).
//
// PanelResultFrame is the live flow: the request has been loading long enough for the result panel to be
// open (its opening delay passed), then the result arrives. PanelOpensOnResult builds the panel for a result
// that arrives while only the loading pill shows: every widget of the card is new.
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
        co_return result;
    }
};

struct PanelScene {
    std::shared_ptr<GatedAssistant> assistant = std::make_shared<GatedAssistant>();
    bench::CorrectionSessionFixture fixture{assistant};
    PanelViewport viewport;
    PanelRootView root{*fixture.session, fixture.settings, viewport, fixture.timer, PanelActions{}};
    QImage frame;

    PanelScene() {
        const auto& [original, corrected] = bench::correctionTexts();
        assistant->result = CorrectionResult(original, corrected, Language::english);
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
        scene.paint();

        QElapsedTimer clock;
        clock.start();
        scene.assistant->gate->set();
        testing::runTask(std::move(running));
        testing::settle(4); // the coalesced change reaches the root view, which updates
        scene.paint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(scene.frame.bits());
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
    }
    state.counters["height"] = scene.root.height();
}
BENCHMARK(PanelOpensOnResult)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
