#pragma once

#include "inference/ModelRuntime.h"

#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace corvane::testing {

// A blocking gate between the test thread and a model worker.
class Gate {
public:
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    void wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// A model whose tokens are the bytes of the texts: [1] system [2] user [3]. Its caches are the ids read
// so far. It records every forward pass and generation, and answers with scripted pieces of text.
// Shared between the test thread and the engine's workers: every field is guarded by `mutex`.
struct FakeModelRuntime : ModelRuntime {
    struct Caches : ModelCaches {
        std::vector<int32_t> ids;
        size_t byteSize() const override { return ids.size() * 1024; }
        std::unique_ptr<ModelCaches> copy() const override { return std::make_unique<Caches>(*this); }
    };
    struct Generation {
        int maxTokens = 0;
        size_t cachedBefore = 0; // ids in the caches when the runtime took over
        size_t tail = 0;         // ids left to the runtime
        int draftTokens = 0;     // drafts the runtime may verify with each token
    };

    std::mutex mutex;
    int loads = 0;
    int failingLoads = 0;                        // the next loads that fail
    bool failingWarmUp = false;                  // the one-token warm-up throws
    int32_t firstId = 1;                         // the id chatTokens() starts a prompt with
    std::shared_ptr<Gate> loadGate;              // a load waits for it
    std::shared_ptr<Gate> generateGate;          // a generation (not the warm-up) waits for it once started
    std::shared_ptr<Gate> generating;            // opened when a generation (not the warm-up) starts
    std::function<void(size_t chunk)> onForward; // called after each forward pass, outside the lock
    std::vector<size_t> chunks;                  // sizes of the forward passes, warm-up excluded
    std::vector<Generation> generations;         // warm-up included
    QStringList pieces{"Bon", "jour"};

    std::shared_ptr<LoadedModel> load(const std::filesystem::path&) override;

    static std::vector<int32_t> tokens(const std::string& system, const std::string& user) {
        std::vector<int32_t> ids{1};
        ids.insert(ids.end(), system.begin(), system.end());
        ids.push_back(2);
        ids.insert(ids.end(), user.begin(), user.end());
        ids.push_back(3);
        return ids;
    }
};

} // namespace corvane::testing
