/*
 * Plays the model behind the engine tests. load() counts the call, waits at its gate if there is
 * one, then fails or returns a FakeModel that reports back to the runtime. Shared settings are
 * read under the runtime's mutex, but hooks, gates and text callbacks run after it is released, so
 * they can lock it themselves.
 */
#include "FakeModelRuntime.h"

namespace corvane::testing {

namespace {

class FakeModel final : public LoadedModel {
public:
    // Keeps a plain reference, so the runtime must outlive the models it loads.
    explicit FakeModel(FakeModelRuntime& runtime) : m_runtime(runtime) {}

    void exclusive(const std::function<void()>& job) override {
        // A mutex of its own, so a job can call methods that lock the runtime's. It is not
        // recursive: a job must not call exclusive() again.
        std::lock_guard lock(m_exclusive);
        job();
    }
    std::vector<int32_t> chatTokens(const std::string& system, const std::string& user) override {
        std::vector<int32_t> ids = FakeModelRuntime::tokens(system, user);
        std::lock_guard lock(m_runtime.mutex);
        ids.front() = m_runtime.firstId;
        return ids;
    }
    std::unique_ptr<ModelCaches> newCaches() override { return std::make_unique<FakeModelRuntime::Caches>(); }
    void forward(std::span<const int32_t> ids, ModelCaches& caches) override {
        auto& fake = static_cast<FakeModelRuntime::Caches&>(caches);
        // Done before the hook runs, so the ids stay in the caches even if the hook throws.
        fake.ids.insert(fake.ids.end(), ids.begin(), ids.end());
        std::function<void(size_t)> hook;
        {
            std::lock_guard lock(m_runtime.mutex);
            m_runtime.chunks.push_back(ids.size());
            hook = m_runtime.onForward;
        }
        if (hook) {
            hook(ids.size());
        }
    }
    std::optional<ModelCompletion> generate(std::span<const int32_t> prompt, int64_t read, ModelCaches& caches,
                                            const lm::GenerateParameters& parameters, std::stop_token stop,
                                            const TextCallback& onText) override {
        const auto tail = prompt.subspan(size_t(read));
        const auto promptTokens = int64_t(prompt.size());
        // A limit of one token is the only mark of a warm-up, so a test request with that limit
        // would be treated as one.
        const bool warmUp = parameters.maxTokens == 1;
        QStringList pieces;
        std::shared_ptr<Gate> gate, generating;
        {
            std::lock_guard lock(m_runtime.mutex);
            // Recorded before the failure below, so a warm-up that throws is still listed.
            m_runtime.generations.push_back({parameters.maxTokens,
                                             static_cast<FakeModelRuntime::Caches&>(caches).ids.size(),
                                             tail.size(), parameters.draftTokens});
            if (warmUp && m_runtime.failingWarmUp) {
                throw std::runtime_error("warm-up broke");
            }
            pieces = warmUp ? QStringList{"Hi"} : m_runtime.pieces;
            if (!warmUp) {
                gate = m_runtime.generateGate;
                generating = m_runtime.generating;
            }
        }
        // Signalled before waiting: a test that waits for this and then opens the other gate would
        // deadlock in the reverse order.
        if (generating) {
            generating->open();
        }
        if (gate) {
            gate->wait();
        }
        for (const QString& piece : pieces) {
            // The stop is checked before each piece, and a callback returning false ends the run
            // in the same way, without a completion.
            if (stop.stop_requested() || !onText(piece.toStdString())) {
                return std::nullopt;
            }
        }
        // Each piece counts as one token, so the default "Bon" and "jour" report 2.
        return ModelCompletion{promptTokens, pieces.size(), 0.25, 0.0};
    }

private:
    FakeModelRuntime& m_runtime;
    std::mutex m_exclusive;
};

} // namespace

std::shared_ptr<LoadedModel> FakeModelRuntime::load(const std::filesystem::path&) {
    std::shared_ptr<Gate> gate;
    {
        std::lock_guard lock(mutex);
        // Counted before the gate and the failure, so failed loads are included.
        ++loads;
        gate = loadGate;
    }
    if (gate) {
        gate->wait();
    }
    std::lock_guard lock(mutex);
    if (failingLoads > 0) {
        --failingLoads;
        throw std::runtime_error("broken weights");
    }
    return std::make_shared<FakeModel>(*this);
}

} // namespace corvane::testing
