// From the assist session publishing the result of a 4000-character correction to the end of the panel's
// first repaint that shows it: the coalesced change signal, the root view updating the result panel (card,
// correction body with its diff, footer), and the window's repaint into its backing store at pixel ratio 2,
// as on a high-density screen. Goal: under 8 ms, half a 60 Hz frame. `settled_ms` adds what the result set
// off for later turns of the event loop; `thread_ms` is the GUI thread's processor time in the frame. Run
// offscreen (QT_QPA_PLATFORM=offscreen).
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
#include "results/LongReviewBody.h"
#include "session/CorrectionBenchFixture.h"
#include "support/RunTask.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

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

// The panel window, noting when each of its repaints (the update requests its backing store answers) is over.
class MeasuredRoot final : public PanelRootView {
public:
    using PanelRootView::PanelRootView;
    qint64 paints = 0;
    std::function<void()> painted;

protected:
    bool event(QEvent* event) override {
        const bool handled = PanelRootView::event(event);
        if (event->type() == QEvent::UpdateRequest) {
            ++paints;
            if (painted)
                painted();
        }
        return handled;
    }
};

struct PanelScene {
    std::shared_ptr<GatedAssistant> assistant = std::make_shared<GatedAssistant>();
    bench::CorrectionSessionFixture fixture{assistant};
    PanelViewport viewport;
    MeasuredRoot root{*fixture.session, fixture.settings, viewport, fixture.timer, PanelActions{}};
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
        const qint64 painted = root.paints;
        while (root.paints == painted && waited.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    // Fails the run unless the result shows as the wide review of the whole text.
    static bool showsReview(const AssistSession& session, benchmark::State& state) {
        if (session.result() && session.review() && !session.review()->items.isEmpty())
            return true;
        state.SkipWithError("the correction did not show as a review");
        return false;
    }
};

// The result arrives, the panel updates and the window repaints. Returns the time from the result to the end
// of the first repaint that shows it, and the time until everything it set off has run (rows of a long list
// made after that frame), in nanoseconds.
struct Frame {
    qint64 painted = -1;
    qint64 settled = 0;
    qint64 computed = 0; // the GUI thread's processor time up to the end of that repaint
};
// Processor time of the calling thread, in nanoseconds: unlike the wall clock, it leaves out the time the
// machine gives to others, so it varies less between runs on a shared machine.
qint64 threadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
// Under `valgrind --tool=callgrind --collect-atstart=no`, counts only the measured frames: from the result to
// the end of the first repaint showing it. Nothing elsewhere.
void collectFrame(bool on) {
#ifdef CALLGRIND_TOGGLE_COLLECT
    static bool collecting = false;
    if (on != collecting) {
        CALLGRIND_TOGGLE_COLLECT;
        collecting = on;
    }
#else
    (void)on;
#endif
}

Frame arrive(PanelScene& scene, QCoro::Task<> running, bool measured = false) {
    Frame frame;
    QElapsedTimer clock;
    const qint64 computing = threadTime();
    // A loading frame can fall between the session's result and the panel's update (it always does under
    // valgrind): only a repaint with the review body in it ends the measurement.
    scene.root.painted = [&] {
        if (frame.painted >= 0)
            return;
        const qint64 now = clock.nsecsElapsed();
        const auto* body = scene.root.findChild<LongReviewBody*>();
        if (body && body->isVisible()) {
            frame.painted = now;
            frame.computed = threadTime() - computing;
            collectFrame(false);
        }
    };
    collectFrame(measured);
    clock.start();
    scene.assistant->gate->set();
    testing::runTask(std::move(running));
    // The coalesced change reaches the root view, which updates; the window repaints.
    testing::settle(4, testing::PoolThreads::keep);
    frame.settled = clock.nsecsElapsed();
    collectFrame(false);
    scene.root.painted = nullptr;
    return frame;
}

// The measured part of a frame, with what the frame set off after it. Out of line, so that
// `valgrind --tool=callgrind --toggle-collect='*arriveAndPaint*'` counts this, settled work included.
[[gnu::noinline]] Frame arriveAndPaint(PanelScene& scene, QCoro::Task<> running) {
    return arrive(scene, std::move(running), true);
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
    double settled = 0;
    double computed = 0;
    for (auto _ : state) {
        QCoro::Task<> running = loadingPanel(scene);
        const Frame frame = arriveAndPaint(scene, std::move(running));
        if (!PanelScene::showsReview(*scene.fixture.session, state))
            break;
        if (frame.painted < 0) {
            state.SkipWithError("the window did not repaint with the result");
            break;
        }
        state.SetIterationTime(double(frame.painted) / 1e9);
        settled += double(frame.settled) / 1e6;
        computed += double(frame.computed) / 1e6;
    }
    state.counters["height"] = scene.root.height();
    state.counters["thread_ms"] = benchmark::Counter(computed, benchmark::Counter::kAvgIterations);
    state.counters["settled_ms"] = benchmark::Counter(settled, benchmark::Counter::kAvgIterations);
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
        testing::settle(4, testing::PoolThreads::keep);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!PanelScene::showsReview(session, state))
            break;
    }
    state.counters["height"] = scene.root.height();
}
BENCHMARK(PanelOpensOnResult)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
