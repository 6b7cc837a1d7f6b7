#pragma once

#include <QCoroTask>

#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace corvane {

// A manual-reset event that coroutines await without blocking a thread. set() may be called from any
// thread; each waiting coroutine is resumed later, from the event loop of the thread it waited on, never
// inside set() itself. Guarded by its own mutex, which is never held while resuming anything.
class AsyncEvent {
public:
    AsyncEvent() = default;
    AsyncEvent(const AsyncEvent&) = delete;
    AsyncEvent& operator=(const AsyncEvent&) = delete;

    void set();
    bool isSet() const;

    // True once the event is set (at once when it already is); false when `stop` is requested first.
    QCoro::Task<bool> wait(std::stop_token stop = {});

private:
    struct Waiter;
    struct Awaiter;

    mutable std::mutex m_mutex;
    bool m_set = false;
    std::vector<std::shared_ptr<Waiter>> m_waiters;
};

} // namespace corvane
