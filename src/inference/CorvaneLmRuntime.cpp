/*
 * Adapts the lm classes to the LoadedModel and ModelCaches interfaces. load() wraps a model
 * container in an LmModel, whose work runs as a job inside exclusive(), which publishes the
 * container's context while the job lasts. chatTokens(), newCaches(), forward() and generate()
 * reach the model through context() and throw outside such a job. Caches travel as ModelCaches and
 * are cast back by kvOf() when the model needs them.
 */
#include "inference/CorvaneLmRuntime.h"

#include "lm/GenerationStream.h"
#include "lm/KvCache.h"
#include "lm/ModelContainer.h"
#include "lm/TokenIterator.h"

#include <optional>
#include <type_traits>
#include <variant>

namespace corvane {

namespace {

class LmCaches final : public ModelCaches {
public:
    explicit LmCaches(lm::KvCaches caches) : caches(std::move(caches)) {}
    size_t byteSize() const override { return caches.byteSize(); }
    std::unique_ptr<ModelCaches> copy() const override { return std::make_unique<LmCaches>(caches.copy()); }

    lm::KvCaches caches;
};

// The cast is unchecked: `caches` must come from newCaches() or from copy() of such an object, or
// the behaviour is undefined.
lm::KvCaches& kvOf(ModelCaches& caches) {
    return static_cast<LmCaches&>(caches).caches;
}

class LmModel final : public LoadedModel {
public:
    explicit LmModel(std::shared_ptr<lm::ModelContainer> container) : m_container(std::move(container)) {}

    void exclusive(const std::function<void()>& job) override {
        m_container->perform([&](lm::ModelContext& context) {
            m_context = &context;
            // Clears m_context even when job() throws, so the pointer does not outlive the
            // section.
            struct Reset {
                lm::ModelContext*& context;
                ~Reset() { context = nullptr; }
            } reset{m_context};
            job();
        });
    }

    std::vector<int32_t> chatTokens(const std::string& system, const std::string& user) override {
        return context().chatInput.encode(system, user);
    }
    std::unique_ptr<ModelCaches> newCaches() override {
        return std::make_unique<LmCaches>(context().model.newCaches());
    }
    void forward(std::span<const int32_t> ids, ModelCaches& caches) override {
        context().model.forward(ids, kvOf(caches));
    }
    std::optional<ModelCompletion> generate(std::span<const int32_t> prompt, int64_t read, ModelCaches& caches,
                                            const lm::GenerateParameters& parameters, std::stop_token stop,
                                            const TextCallback& onText) override {
        lm::ModelContext& c = context();
        // `read` must lie between 0 and the prompt's size. With 100 prompt tokens and read = 80,
        // the iterator is fed the last 20 and gets the first 80 through lookUpIn(), while the
        // stream is given the full count of 100.
        const auto tail = prompt.subspan(size_t(read));
        lm::TokenIterator iterator(c.model, kvOf(caches), std::vector<int32_t>(tail.begin(), tail.end()),
                                   parameters, stop);
        iterator.lookUpIn(std::vector<int32_t>(prompt.begin(), prompt.begin() + std::ptrdiff_t(read)));
        lm::GenerationStream stream(iterator, int(prompt.size()), c.tokenizer, c.stopTokenIds, stop);
        std::optional<ModelCompletion> completion;
        while (std::optional<lm::GenerationEvent> event = stream.next()) {
            if (const auto* chunk = std::get_if<lm::TextChunk>(&*event)) {
                // A false return from onText stops generation early. If no completion info has
                // arrived by then, the result is empty.
                if (!onText(chunk->text)) {
                    break;
                }
            } else if (const auto* info = std::get_if<lm::CompletionInfo>(&*event)) {
                completion = ModelCompletion{info->promptTokenCount, info->generationTokenCount,
                                             info->promptSeconds, info->generationSeconds};
            }
        }
        return completion;
    }

private:
    lm::ModelContext& context() {
        if (!m_context) {
            throw std::logic_error("the model is used outside its exclusive section");
        }
        return *m_context;
    }

    std::shared_ptr<lm::ModelContainer> m_container;
    lm::ModelContext* m_context = nullptr; // set only inside exclusive(), under the container's lock
};

} // namespace

std::shared_ptr<LoadedModel> CorvaneLmRuntime::load(const std::filesystem::path& folder) {
    return std::make_shared<LmModel>(lm::ModelContainer::load(folder, m_options));
}

} // namespace corvane
