/*
 * Forwards requests to a real engine that is made on first use. prepare(), generate() and
 * preparePrefix() go through resolved(), which checks installation and then returns the kept
 * engine or makes one. release() drops the engine and unloads it, while unload() leaves it in
 * place. Each call holds its own shared_ptr, so an engine dropped meanwhile lives until that call
 * ends.
 */
#include "inference/ActiveModelEngine.h"

#include "kit/app/CorvaneError.h"

namespace corvane {

ActiveModelEngine::ActiveModelEngine(LLMModel model, IsInstalled isInstalled, MakeEngine makeEngine)
    : m_model(std::move(model)), m_isInstalled(std::move(isInstalled)), m_makeEngine(std::move(makeEngine)) {}

QCoro::Task<std::shared_ptr<TextGenerationEngine>> ActiveModelEngine::resolved() {
    if (!m_isInstalled()) {
        // Awaited before the throw, so the caller sees the error only once the unload is over.
        co_await release();
        throw CorvaneError::modelNotInstalled(m_model.displayName);
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_engine) {
            co_return std::shared_ptr(m_engine); // a copy: QCoro moves from an lvalue given to co_return
        }
    }
    // Made without the lock, so a slow factory does not hold up other callers. Two calls may each
    // make an engine; the surplus one is destroyed with `made`.
    std::shared_ptr<TextGenerationEngine> made = m_makeEngine(); // a throw leaves no engine
    std::lock_guard lock(m_mutex);
    if (!m_engine) {
        m_engine = std::move(made); // a concurrent caller may have made one first: keep that one
    }
    co_return std::shared_ptr(m_engine);
}

QCoro::Task<> ActiveModelEngine::release() {
    std::shared_ptr<TextGenerationEngine> engine;
    {
        // Cleared before the unload, so a call entering meanwhile makes a fresh engine.
        std::lock_guard lock(m_mutex);
        engine.swap(m_engine);
    }
    if (engine) {
        co_await engine->unload();
    }
}

QCoro::Task<> ActiveModelEngine::prepare() {
    const std::shared_ptr<TextGenerationEngine> engine = co_await resolved();
    co_await engine->prepare();
}

QCoro::Task<GenerationOutput> ActiveModelEngine::generate(GenerationRequest request, std::stop_token stop,
                                                          PartialCallback onPartial) {
    const std::shared_ptr<TextGenerationEngine> engine = co_await resolved();
    co_return co_await engine->generate(std::move(request), stop, std::move(onPartial));
}

QCoro::Task<> ActiveModelEngine::preparePrefix(GenerationRequest request, std::stop_token stop) {
    const std::shared_ptr<TextGenerationEngine> engine = co_await resolved();
    co_await engine->preparePrefix(std::move(request), stop);
}

QCoro::Task<> ActiveModelEngine::unload() {
    std::shared_ptr<TextGenerationEngine> engine;
    {
        std::lock_guard lock(m_mutex);
        // Copied, not swapped out, so the next request finds the same engine. The lock ends before
        // the co_await.
        engine = m_engine;
    }
    if (engine) {
        co_await engine->unload();
    }
}

} // namespace corvane
