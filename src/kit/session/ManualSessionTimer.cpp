/*
 * Simulates timers with a clock that is a plain number. schedule() stores an entry with its due
 * time and hands out a token that can flag it as cancelled; advance() runs the due entries and
 * then drops those fired or cancelled.
 */
#include "kit/session/ManualSessionTimer.h"

#include <algorithm>

namespace corvane {

struct ManualSessionTimer::Entry {
    double due = 0;
    std::function<void()> action;
    bool cancelled = false;
    bool fired = false;
};

namespace {
class ManualToken : public SessionTimerToken {
public:
    explicit ManualToken(std::weak_ptr<bool> cancelled) : m_cancelled(std::move(cancelled)) {}
    void cancel() override {
        // Once advance() has dropped the entry the lock fails, and a late cancel does nothing.
        if (auto flag = m_cancelled.lock())
            *flag = true;
    }

private:
    std::weak_ptr<bool> m_cancelled;
};
} // namespace

std::shared_ptr<SessionTimerToken> ManualSessionTimer::schedule(double seconds,
                                                                std::function<void()> action) {
    auto entry = std::make_shared<Entry>();
    // A negative delay is due at once but still waits for advance(); m_intervals keeps the value
    // as it was given.
    entry->due = m_now + std::max(0.0, seconds);
    entry->action = std::move(action);
    m_entries.append(entry);
    m_intervals.append(seconds);
    // The token reaches the entry's flag through an aliasing pointer, so it never keeps the entry alive.
    return std::make_shared<ManualToken>(std::shared_ptr<bool>(entry, &entry->cancelled));
}

void ManualSessionTimer::advance(double seconds) {
    const double target = m_now + std::max(0.0, seconds);
    for (;;) {
        std::shared_ptr<Entry> next;
        // Searched afresh each turn because an action may schedule or cancel others. The strict
        // comparison lets the entry scheduled first win a tie.
        for (const auto& entry : m_entries)
            if (!entry->fired && !entry->cancelled && entry->due <= target &&
                (!next || entry->due < next->due))
                next = entry;
        if (!next)
            break;
        // The clock stands at the due time while the action runs. In advance(5), an action due at
        // 2 that schedules 1 second more gets it run at 3, within the same call.
        m_now = std::max(m_now, next->due);
        // Marked before the action runs, so a nested advance() cannot run it twice.
        next->fired = true;
        next->action();
    }
    m_now = target;
    m_entries.removeIf([](const auto& entry) { return entry->fired || entry->cancelled; });
}

int ManualSessionTimer::pendingCount() const {
    // Cancelled entries stay listed until the next advance() ends, so the size of the list would
    // count too many.
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const auto& entry) { return !entry->fired && !entry->cancelled; }));
}

} // namespace corvane
