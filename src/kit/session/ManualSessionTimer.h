#pragma once

#include "kit/session/SessionTimer.h"

#include <QList>

namespace corvane {

// A session timer driven by hand for tests: time moves only through advance(). A timer that is never
// advanced never fires, which is what a still picture of the interface needs. GUI thread only.
class ManualSessionTimer : public SessionTimer {
public:
    std::shared_ptr<SessionTimerToken> schedule(double seconds, std::function<void()> action) override;

    // Moves the clock forward and runs, in order of their due time, the actions that fall due.
    void advance(double seconds);
    double now() const { return m_now; }
    // Timers neither fired nor cancelled.
    int pendingCount() const;
    // The intervals asked for, in the order of the schedule() calls.
    const QList<double>& scheduledIntervals() const { return m_intervals; }

private:
    struct Entry;
    QList<std::shared_ptr<Entry>> m_entries;
    QList<double> m_intervals;
    double m_now = 0;
};

} // namespace corvane
