/*
 * Lets coroutines wait for a flag or a stop request. Each wait registers a shared Waiter, which
 * set() or the stop callback wakes; the first wake wins and posts the resumption to the waiting
 * thread's event loop, so that thread must run one.
 */
#include "kit/async/AsyncEvent.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <coroutine>

namespace corvane {

namespace {

// One long-lived object per thread carries the resumptions posted to that thread's event loop.
QObject* threadContext() {
    thread_local QObject context;
    return &context;
}

} // namespace

struct AsyncEvent::Waiter {
    std::mutex mutex;
    std::coroutine_handle<> handle;
    QObject* context = nullptr;
    bool woken = false;

    void wake() {
        std::coroutine_handle<> h;
        QObject* target = nullptr;
        {
            std::lock_guard lock(mutex);
            if (woken)
                return;
            woken = true;
            h = handle;
            target = context;
        }
        // No handle yet means the coroutine has not suspended; the woken flag then keeps it from
        // doing so.
        if (h)
            QMetaObject::invokeMethod(target, [h] { h.resume(); }, Qt::QueuedConnection);
    }
};

struct AsyncEvent::Awaiter {
    std::shared_ptr<Waiter> waiter;

    bool await_ready() const {
        std::lock_guard lock(waiter->mutex);
        return waiter->woken;
    }
    bool await_suspend(std::coroutine_handle<> h) {
        std::lock_guard lock(waiter->mutex);
        // Tested again under the lock, since a wake may come after await_ready(); suspending then
        // would wait forever.
        if (waiter->woken)
            return false;
        waiter->handle = h;
        waiter->context = threadContext();
        return true;
    }
    void await_resume() const {}
};

void AsyncEvent::set() {
    std::vector<std::shared_ptr<Waiter>> woken;
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
        woken.swap(m_waiters);
    }
    for (const auto& waiter : woken)
        waiter->wake();
}

bool AsyncEvent::isSet() const {
    std::lock_guard lock(m_mutex);
    return m_set;
}

QCoro::Task<bool> AsyncEvent::wait(std::stop_token stop) {
    auto waiter = std::make_shared<Waiter>();
    {
        std::lock_guard lock(m_mutex);
        if (m_set)
            co_return true;
        m_waiters.push_back(waiter);
    }
    {
        // If stop was already requested, the callback runs right here and the wait below does not
        // suspend.
        std::stop_callback onStop(stop, [waiter] { waiter->wake(); });
        co_await Awaiter{waiter};
    }
    std::lock_guard lock(m_mutex);
    // After a stop the waiter is still listed; after set() it is already gone and this does
    // nothing.
    std::erase(m_waiters, waiter);
    // Reads the flag afresh, so an event set between the stop and the resumption still gives true.
    co_return m_set;
}

} // namespace corvane
