#pragma once

#include "inference/ModelRuntime.h"
#include "inference/PromptPrefixStore.h"
#include "kit/engine/TextGenerationEngine.h"

#include <QFuture>
#include <QThreadPool>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace corvane {

// The engine over the local model. It loads the model once, in one load shared by every caller, with a
// one-token warm-up; reuses the caches of an earlier system prompt for interactive requests; reads the
// prompt in chunks of 64 tokens and leaves the last 64 or fewer to the runtime's sampler; streams the
// whole text so far; measures and logs each generation.
//
// Threads: the model runs on the engine's own worker threads, one job at a time inside the model's
// exclusive section; the calling thread only awaits (it needs an event loop). The loaded model and the
// load in progress are guarded by State::mutex, never held while calling out. Callers keep the engine
// alive while one of its calls runs; a generation keeps the model it took, so unload() never stops it.
class CpuTextEngine final : public TextGenerationEngine {
public:
    static constexpr int64_t chunkSize = 64;
    static constexpr int64_t minimumSharedPrefix = 16;
    // Drafts verified with each token of a reply that copies its prompt. Replaying corrections (the
    // benchmark, eight threads), up to two decode about 1.8 times as fast as one token a pass, four 1.9-2.0
    // and eight 2.0 times: past four the gain is within the noise, while a pass costs more with each token
    // and the further drafts are more often wrong.
    static constexpr int64_t draftTokens = 4;

    CpuTextEngine(const std::filesystem::path& modelDirectory, QString modelID,
                  std::shared_ptr<ModelRuntime> runtime);
    ~CpuTextEngine() override;

    QString modelID() const override { return m_modelID; }
    const std::filesystem::path& modelDirectory() const { return m_modelDirectory; }
    QCoro::Task<> prepare() override;
    QCoro::Task<GenerationOutput> generate(GenerationRequest request, std::stop_token stop,
                                           PartialCallback onPartial = {}) override;
    // Stores the prefix an interactive request with this system prompt would share with its probe, in
    // chunks, stopping before the next chunk once `stop` is requested; nothing when it is stored already.
    QCoro::Task<> preparePrefix(GenerationRequest request, std::stop_token stop) override;
    // Drops the loaded model and every stored prefix. A load in progress is left alone.
    QCoro::Task<> unload() override;

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<LoadedModel> model;                           // guarded by mutex
        std::optional<QFuture<std::shared_ptr<LoadedModel>>> loading; // guarded by mutex
        std::shared_ptr<PromptPrefixStore> prefixes =
            std::make_shared<PromptPrefixStore>(); // guarded by mutex
    };

    QCoro::Task<std::shared_ptr<LoadedModel>> loadedModel();

    const std::filesystem::path m_modelDirectory;
    const QString m_modelID;
    const std::shared_ptr<ModelRuntime> m_runtime;
    const std::shared_ptr<State> m_state = std::make_shared<State>();
    QThreadPool m_workers;
};

} // namespace corvane
