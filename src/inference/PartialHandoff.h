#pragma once

#include "kit/async/AsyncEvent.h"

#include <QCoroTask>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace corvane {

// Hands each text so far from a model worker to the awaiting coroutine, one at a time: the worker blocks
// in deliver() until the coroutine has handled the text, so a slow callback slows the reading of the
// stream, as it would on one thread. Guarded by one mutex, never held while waking or waiting on the
// other side.
class PartialHandoff {
public:
    // Worker side. False once the coroutine has gone: the worker stops generating.
    bool deliver(const QString& textSoFar);
    // Worker side, last call, also after a failure.
    void finish();

    // Coroutine side: the next text, or nothing once the worker finished or `stop` was requested.
    QCoro::Task<std::optional<QString>> next(std::stop_token stop);
    void handled();
    // The coroutine no longer reads: releases a waiting worker.
    void abandon();

private:
    std::mutex m_mutex;
    std::condition_variable m_handled;
    std::optional<QString> m_pending;
    bool m_taken = false;
    bool m_finished = false;
    bool m_abandoned = false;
    std::shared_ptr<AsyncEvent> m_ready = std::make_shared<AsyncEvent>(); // replaced once its text is taken
};

} // namespace corvane
