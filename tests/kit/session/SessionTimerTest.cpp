/*
 * Checks two session timers: one that fires through the Qt event loop on the application's thread,
 * and one whose clock moves only when the test calls advance(). The Qt cases need a
 * QCoreApplication and must process events themselves before a scheduled action can run. In both,
 * schedule() returns a token that can cancel the action.
 */
#include "kit/session/ManualSessionTimer.h"
#include "kit/session/QtSessionTimer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace corvane;

namespace {
// QCoreApplication keeps references to argc and argv, so both are static and outlive this call. An
// application that already exists is reused.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "corvane_kit_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Processes events until the condition holds or a generous deadline passes.
bool processUntil(const std::function<bool()>& condition, int deadlineMs = 5000) {
    QDeadlineTimer deadline(deadlineMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Evaluated once more, so a condition met during the last pass counts even if the deadline has
    // expired.
    return condition();
}
} // namespace

TEST(QtSessionTimer, FiresOnceOnTheGuiThreadUnlessCancelled) {
    ensureApplication();
    QtSessionTimer timer;
    int fired = 0, cancelledFired = 0, droppedFired = 0;
    QThread* firedOn = nullptr;

    auto token = timer.schedule(0.0, [&] {
        ++fired;
        firedOn = QThread::currentThread();
    });
    EXPECT_EQ(fired, 0) << "a zero interval never runs inside schedule()";
    auto cancelled = timer.schedule(0.01, [&] { ++cancelledFired; });
    cancelled->cancel();
    // A second cancel() on the same token must be harmless.
    cancelled->cancel();
    timer.schedule(0.01, [&] { ++droppedFired; }); // token dropped at once: still fires

    ASSERT_TRUE(processUntil([&] { return fired == 1 && droppedFired == 1; }));
    token->cancel(); // after firing: no effect
    // Let a later timer pass, so the cancelled one has had every chance to run.
    bool later = false;
    timer.schedule(0.03, [&] { later = true; });
    ASSERT_TRUE(processUntil([&] { return later; }));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelledFired, 0);
    EXPECT_EQ(firedOn, QCoreApplication::instance()->thread());
}

TEST(QtSessionTimer, SchedulesFromAnotherThread) {
    ensureApplication();
    QtSessionTimer timer;
    QThread* firedOn = nullptr;
    // The worker has ended before events are processed, so the action can arrive only if
    // schedule() hands it to the application's thread.
    std::unique_ptr<QThread> worker(
        QThread::create([&] { timer.schedule(0.0, [&] { firedOn = QThread::currentThread(); }); }));
    worker->start();
    worker->wait();
    ASSERT_TRUE(processUntil([&] { return firedOn != nullptr; }));
    EXPECT_EQ(firedOn, QCoreApplication::instance()->thread());
}

TEST(ManualSessionTimer, RunsDueActionsInOrderOfTheirTime) {
    ManualSessionTimer timer;
    QStringList fired;
    timer.schedule(4.0, [&] { fired << QStringLiteral("slow"); });
    auto closing = timer.schedule(2.0, [&] { fired << QStringLiteral("close"); });
    auto cancelled = timer.schedule(1.0, [&] { fired << QStringLiteral("cancelled"); });
    cancelled->cancel();

    timer.advance(1.9);
    EXPECT_TRUE(fired.isEmpty());
    // Moves the clock from 1.9 to 6.9, past 2.0 and 4.0, so one call runs both, earliest first
    // although "slow" was scheduled first.
    timer.advance(5.0);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("close"), QStringLiteral("slow")}));
    closing->cancel();
    timer.advance(10);
    EXPECT_EQ(fired.size(), 2);
    EXPECT_EQ(timer.pendingCount(), 0);
    // Intervals are logged in the order of the schedule() calls and include the cancelled one.
    EXPECT_EQ(timer.scheduledIntervals(), (QList<double>{4.0, 2.0, 1.0}));
}
