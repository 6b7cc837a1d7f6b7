#pragma once

#include "kit/engine/GenerationRequest.h"

#include <QCoroTask>
#include <functional>
#include <stop_token>

namespace corvane {

// Receives the whole text generated so far, never the latest piece alone. The engine awaits each call
// before it reports more text; the callback may be invoked from any thread.
using PartialCallback = std::function<QCoro::Task<>(QString textSoFar)>;

// Whatever produces text from a prompt. Implementations are shared by concurrent tasks and serialise
// access to their model themselves.
class TextGenerationEngine {
public:
    virtual ~TextGenerationEngine() = default;

    virtual QString modelID() const = 0;
    // Gets the engine ready (loads the model) ahead of the first request.
    virtual QCoro::Task<> prepare() = 0;
    // Throws Cancelled once `stop` is requested, CorvaneError (or the engine's own error) on failure.
    // Overrides repeat the same default.
    virtual QCoro::Task<GenerationOutput> generate(GenerationRequest request, std::stop_token stop,
                                                   PartialCallback onPartial = {}) = 0;
    // Reads the request's system prompt into the engine's stored prefixes, so that a later request with
    // the same system prompt starts from there; generates nothing. Engines that store none do nothing.
    // Throws Cancelled once `stop` is requested.
    virtual QCoro::Task<> preparePrefix(GenerationRequest request, std::stop_token stop) {
        (void)request;
        (void)stop;
        co_return;
    }
    // Releases the model; the next request loads it again.
    virtual QCoro::Task<> unload() = 0;
};

} // namespace corvane
