/*
 * Passes one text at a time through m_pending, with m_taken marking it as read but not yet
 * released. deliver() publishes the text and blocks, next() takes it, and handled() clears it and
 * wakes the worker. After each text the coroutine has to call handled() or abandon(), or the
 * worker stays blocked.
 */
#include "inference/PartialHandoff.h"

namespace corvane {

bool PartialHandoff::deliver(const QString& textSoFar) {
    std::shared_ptr<AsyncEvent> ready;
    {
        std::lock_guard lock(m_mutex);
        if (m_abandoned) {
            return false;
        }
        m_pending = textSoFar;
        m_taken = false;
        // Copied in the same locked step as the text: next() may take the text and replace m_ready
        // before set() runs, which then reaches the old event, not the new one.
        ready = m_ready;
    }
    ready->set();
    std::unique_lock lock(m_mutex);
    m_handled.wait(lock, [this] { return !m_pending || m_abandoned; });
    return !m_abandoned;
}

void PartialHandoff::finish() {
    std::shared_ptr<AsyncEvent> ready;
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        ready = m_ready;
    }
    ready->set();
}

QCoro::Task<std::optional<QString>> PartialHandoff::next(std::stop_token stop) {
    for (;;) {
        std::shared_ptr<AsyncEvent> ready;
        {
            std::lock_guard lock(m_mutex);
            // Checked before m_finished, so a text still pending is not lost when the worker
            // finishes.
            if (m_pending && !m_taken) {
                m_taken = true;
                m_ready = std::make_shared<AsyncEvent>();
                co_return std::optional(m_pending); // a copy: QCoro moves from an lvalue
            }
            if (m_finished) {
                co_return std::nullopt;
            }
            ready = m_ready;
        }
        if (!co_await ready->wait(stop)) {
            co_return std::nullopt;
        }
    }
}

void PartialHandoff::handled() {
    {
        std::lock_guard lock(m_mutex);
        m_pending.reset();
        m_taken = false;
    }
    m_handled.notify_all();
}

void PartialHandoff::abandon() {
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
    }
    m_handled.notify_all();
}

} // namespace corvane
