#pragma once

#include "kit/async/AsyncEvent.h"
#include "kit/models/AssistResult.h"

#include <exception>
#include <optional>
#include <stop_token>

namespace corvane {

// A piece of the session's background work that nobody awaits directly: it can be asked to stop, and
// others can wait for its end. GUI thread only.
struct SessionJob {
    std::stop_source stop;
    AsyncEvent done;

    void cancel() { stop.request_stop(); }
    bool isDone() const { return done.isSet(); }
};

// The first pass of a run: its result or its failure, once done.
struct FirstPassJob : SessionJob {
    std::optional<AssistResult> result;
    std::exception_ptr error;
};

} // namespace corvane
