/*
 * Turns a model folder into one shared container and collects the token ids that end a reply.
 * Loading first checks that the needed files exist, then reads the chat template, tokenizer, chat
 * input and model in that order. The stop ids come last because they start from the configuration
 * the model has parsed. An exception along the way leaves the caller with no container.
 */
#include "lm/ModelContainer.h"

#include "lm/Json.h"
#include "lm/LmError.h"
#include "lm/MappedFile.h"

#include <algorithm>

namespace corvane::lm {

std::vector<int32_t> readStopTokenIds(const std::filesystem::path& folder,
                                      const std::vector<int32_t>& fromConfig) {
    std::vector<int32_t> ids = fromConfig;
    const auto file = folder / "generation_config.json";
    if (std::filesystem::exists(file)) {
        Json g = Json::parse(readTextFile(file), "generation_config.json");
        auto add = [&](const Json& v) {
            if (!v.isInteger() || v.integer() < 0)
                throw LmError("generation_config.json: bad eos_token_id");
            // Skips ids already listed: [1, 106] from the configuration and [106, 50] here give
            // [1, 106, 50].
            if (std::find(ids.begin(), ids.end(), v.integer()) == ids.end())
                ids.push_back(int32_t(v.integer()));
        };
        if (const Json* eos = g.find("eos_token_id")) {
            if (eos->isArray())
                for (const Json& v : eos->items())
                    add(v);
            else if (!eos->isNull())
                add(*eos);
        }
    }
    if (ids.empty())
        throw LmError("the model folder names no end-of-sequence token");
    return ids;
}

std::shared_ptr<ModelContainer> ModelContainer::load(const std::filesystem::path& folder,
                                                     const RuntimeOptions& options) {
    for (const char* name : {"config.json", "tokenizer.json", "chat_template.jinja"})
        if (!std::filesystem::exists(folder / name))
            throw LmError(std::string("the model folder has no ") + name);
    // The constructor is private, so std::make_shared could not reach it.
    auto c = std::shared_ptr<ModelContainer>(new ModelContainer());
    c->folder_ = folder;
    ChatInput::checkTemplate(readTextFile(folder / "chat_template.jinja"));
    c->tokenizer_ = Tokenizer::load(folder / "tokenizer.json");
    // Dereferences the tokenizer, which must therefore be loaded first.
    c->chatInput_ = std::make_unique<ChatInput>(*c->tokenizer_);
    c->model_ = Gemma4Model::load(folder, options);
    c->stopTokenIds_ = readStopTokenIds(folder, c->model_->config().eosTokenIds);
    return c;
}

} // namespace corvane::lm
