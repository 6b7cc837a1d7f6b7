#pragma once

#include "kit/engine/TextGenerationEngine.h"
#include "kit/models/LLMModel.h"

#include <functional>
#include <memory>
#include <mutex>

namespace corvane {

// The engine handed to the rest of the application, whether or not the model is on disk. Before every
// request it asks whether the model is installed: the first request that finds it makes the real engine
// and keeps it; the first that finds it gone unloads and drops that engine and fails with
// modelNotInstalled. Failures of the real engine pass through unchanged.
//
// Threads: callable from any thread with an event loop. `m_engine` is guarded by `m_mutex`, which is never
// held while calling the callbacks or the engine.
class ActiveModelEngine final : public TextGenerationEngine {
public:
    using IsInstalled = std::function<bool()>;                                 // any thread
    using MakeEngine = std::function<std::shared_ptr<TextGenerationEngine>()>; // any thread; may throw

    ActiveModelEngine(LLMModel model, IsInstalled isInstalled, MakeEngine makeEngine);

    QString modelID() const override { return m_model.id; }
    QCoro::Task<> prepare() override;
    QCoro::Task<GenerationOutput> generate(GenerationRequest request, std::stop_token stop,
                                           PartialCallback onPartial = {}) override;
    QCoro::Task<> preparePrefix(GenerationRequest request, std::stop_token stop) override;
    // Unloads the real engine and keeps it (it loads again on the next request).
    QCoro::Task<> unload() override;

private:
    QCoro::Task<std::shared_ptr<TextGenerationEngine>> resolved();
    QCoro::Task<> release();

    const LLMModel m_model;
    const IsInstalled m_isInstalled;
    const MakeEngine m_makeEngine;
    std::mutex m_mutex;
    std::shared_ptr<TextGenerationEngine> m_engine; // guarded by m_mutex
};

} // namespace corvane
