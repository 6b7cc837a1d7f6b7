#pragma once

#include "lm/ChatInput.h"
#include "lm/Gemma4Model.h"
#include "lm/ModelConfig.h"
#include "lm/Tokenizer.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace corvane::lm {

// Everything a job needs to run the model. Valid only inside ModelContainer::perform.
struct ModelContext {
    const ModelConfig& config;
    Gemma4Model& model;
    const Tokenizer& tokenizer;
    const ChatInput& chatInput;
    const std::vector<int32_t>& stopTokenIds; // generation_config.json and config.json, merged
};

// A loaded model folder: configuration, weights, tokenizer, chat input and stop ids. Jobs run one at a
// time under `mutex_` (the exclusive section); nothing else touches the model.
class ModelContainer {
public:
    // Reads and checks the folder as downloaded. Throws LmError with a reason fit for a log.
    static std::shared_ptr<ModelContainer> load(const std::filesystem::path& folder,
                                                const RuntimeOptions& options = {});

    // Runs `job(context)` alone in the exclusive section and returns its result or rethrows its exception.
    template <class Job> auto perform(Job&& job) -> std::invoke_result_t<Job, ModelContext&> {
        std::lock_guard lock(mutex_);
        ModelContext context{model_->config(), *model_, *tokenizer_, *chatInput_, stopTokenIds_};
        return std::forward<Job>(job)(context);
    }

    const std::filesystem::path& folder() const { return folder_; }

private:
    ModelContainer() = default;
    std::filesystem::path folder_;
    std::mutex mutex_;
    std::unique_ptr<Gemma4Model> model_;
    std::unique_ptr<Tokenizer> tokenizer_;
    std::unique_ptr<ChatInput> chatInput_;
    std::vector<int32_t> stopTokenIds_;
};

// Stop ids: eos_token_id of generation_config.json (a number or a list) merged with `fromConfig`.
std::vector<int32_t> readStopTokenIds(const std::filesystem::path& folder,
                                      const std::vector<int32_t>& fromConfig);

} // namespace corvane::lm
