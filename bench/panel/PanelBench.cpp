// From the assist session publishing the result of a 4000-character correction to the panel's frame
// painted: the coalesced change signal, the root view updating the result panel (card, correction body with
// its diff, footer), and the window's repaint into its backing store at pixel ratio 2, as on a high-density
// screen. Goal: under 8 ms, half a 60 Hz frame. Run offscreen (QT_QPA_PLATFORM=offscreen).
//
// PanelResultFrame is the live flow: the request has been loading long enough for the result panel to be
// open (its opening delay passed) and to have made its entrance, then the result arrives. PanelOpensOnResult
// builds the panel for a result that arrives while only the loading pill shows: every widget of the card is
// new and the card paints the first frame of its entrance. The panel window is shown offscreen with its own
// animation clock, so entrances start and end as they do on screen.
#include "design/AnimationClock.h"
#include "kit/async/AsyncEvent.h"
#include "panel/PanelRootView.h"
#include "panel/PanelViewport.h"
#include "session/CorrectionBenchFixture.h"
#include "support/RunTask.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

// The window paints into a backing store of the screen's pixel ratio; offscreen, a scale factor sets it.
const bool highDensity = [] {
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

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

// Counts the repaints of a window: the update requests its backing store answers.
class PaintCounter final : public QObject {
public:
    PaintCounter(QWidget& window, qint64& count) : m_count(count) { window.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest)
            ++m_count;
        return false;
    }

private:
    qint64& m_count;
};

struct PanelScene {
    std::shared_ptr<GatedAssistant> assistant = std::make_shared<GatedAssistant>();
    bench::CorrectionSessionFixture fixture{assistant};
    PanelViewport viewport;
    PanelRootView root{*fixture.session, fixture.settings, viewport, fixture.timer, PanelActions{}};
    std::shared_ptr<ManualAnimationClock> clock = std::make_shared<ManualAnimationClock>();

    PanelScene() {
        const auto& [original, corrected] = bench::correctionTexts();
        assistant->result = CorrectionResult(original, corrected, Language::english);
        ThemeEnvironment environment;
        environment.clock = clock;
        root.setFixedEnvironment(environment);
        root.show();
    }
    // Long enough for every entrance to be over; the finished ones drop their effects in the next frame.
    void finishEntrances() {
        clock->advance(5);
        for (int frame = 0; frame < 2; ++frame) {
            root.repaint();
            testing::settle();
        }
    }
    // The loading body keeps animating on the window's frame timer. Starts right after one of its frames, so
    // that the next is not due within the measurement and only the result's frame is measured.
    void awaitAnimationFrame() {
        QElapsedTimer waited;
        waited.start();
        const qint64 painted = paints;
        while (paints == painted && waited.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    // Fails the run unless the result shows as the wide review of the whole text.
    static bool showsReview(const AssistSession& session, benchmark::State& state) {
        if (session.result() && session.review() && !session.review()->items.isEmpty())
            return true;
        state.SkipWithError("the correction did not show as a review");
        return false;
    }
    // Window repaints so far.
    qint64 paints = 0;
    PaintCounter counter{root, paints};
};

// The result arrives, the panel updates and the window repaints.
void arrive(PanelScene& scene, QCoro::Task<> running) {
    scene.assistant->gate->set();
    testing::runTask(std::move(running));
    testing::settle(4); // the coalesced change reaches the root view, which updates; the window repaints
}

// The measured part of a frame. Out of line, so that
// `valgrind --tool=callgrind --toggle-collect='*arriveAndPaint*'` counts only this.
[[gnu::noinline]] void arriveAndPaint(PanelScene& scene, QCoro::Task<> running) {
    arrive(scene, std::move(running));
}

// A correction under way, its result panel open and settled, the result held back.
QCoro::Task<> loadingPanel(PanelScene& scene) {
    AssistSession& session = *scene.fixture.session;
    session.dismiss();
    testing::settle();
    scene.assistant->gate = std::make_shared<AsyncEvent>();
    QCoro::Task<> running = session.start(WritingMode::correct);
    testing::settle();
    scene.fixture.timer->advance(PanelRootView::pillAlone); // the result panel opens, still loading
    testing::settle();
    scene.finishEntrances();
    scene.awaitAnimationFrame();
    return running;
}

void PanelResultFrame(benchmark::State& state) {
    PanelScene scene;
    // Two frames first, unmeasured: the first ever lays out and rasterizes glyphs no later frame does, and
    // the panel settles on its size.
    for (int frame = 0; frame < 2; ++frame)
        arrive(scene, loadingPanel(scene));
    for (auto _ : state) {
        QCoro::Task<> running = loadingPanel(scene);
        QElapsedTimer clock;
        clock.start();
        arriveAndPaint(scene, std::move(running));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!PanelScene::showsReview(*scene.fixture.session, state))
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
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!PanelScene::showsReview(session, state))
            break;
    }
    state.counters["height"] = scene.root.height();
}
BENCHMARK(PanelOpensOnResult)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
