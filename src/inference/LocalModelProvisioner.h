#pragma once

#include "inference/FileFetching.h"
#include "kit/app/CorvanePaths.h"
#include "kit/models/ModelProvisioning.h"

#include <memory>

namespace corvane {

// Installs a model file by file into its staging folder, each file checked against its pinned
// SHA-256, then moves the staging folder into place. A cancelled or failed install keeps every staged
// file that matches its digest, so the next install fetches only what is missing or damaged.
//
// Holds no mutable state of its own: state() and remove() run on the caller's thread; install() runs
// on the calling coroutine's thread (which needs an event loop) and hashes on the thread pool. At most
// one install of a model runs at a time in the process; a second one fails at once.
class LocalModelProvisioner final : public ModelProvisioning {
public:
    LocalModelProvisioner(CorvanePaths paths, std::shared_ptr<FileFetching> fetcher);

    // ready when every file of the model exists in its install folder; digests play no part.
    ModelInstallState state(const LLMModel& model) const override;
    // Progress stays at or below 0.99 until the model is in place, then 1.0 is reported once.
    QCoro::Task<void> install(const LLMModel& model, ProgressCallback onProgress,
                              std::stop_token stop) override;
    // Deletes the install folder (not the staging folder); nothing to do when there is none.
    void remove(const LLMModel& model) override;

private:
    QCoro::Task<void> installFiles(const LLMModel& model, const ProgressCallback& onProgress,
                                   std::stop_token stop, QString& currentFile);

    CorvanePaths m_paths;
    std::shared_ptr<FileFetching> m_fetcher;
};

} // namespace corvane
