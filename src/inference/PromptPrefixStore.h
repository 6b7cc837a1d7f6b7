#pragma once

#include <QMutex>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace corvane {

namespace PromptPrefix {
// How many leading ids `prompt` shares with `comparison`, never more than the prompt's length minus 1:
// a prefix found this way always leaves at least one prompt token to read.
int64_t sharedLength(const std::vector<int32_t>& prompt, const std::vector<int32_t>& comparison);
} // namespace PromptPrefix

// The caches after reading the shared beginning of a few recent system prompts, so an interactive
// request can start from there. At most `capacity` entries and `byteBudget` bytes of caches (their real
// size, measured once per entry); the least recently used entry goes first. `Caches` is any type with
// `byteSize()`.
//
// Thread-safe: one mutex guards the list for the whole of each operation, and nothing is called while
// it is held but byteSize() of an entry being built (outside the lock). An entry handed out keeps its
// caches alive after eviction: they are shared and immutable, so a caller copies them before writing.
template <class Caches> class BasicPromptPrefixStore {
public:
    static constexpr int64_t defaultCapacity = 4;
    static constexpr int64_t defaultByteBudget = 160 * 1024 * 1024;

    struct Entry {
        Entry(std::vector<int32_t> tokens, std::shared_ptr<const Caches> caches)
            : tokens(std::move(tokens)), caches(std::move(caches)),
              bytes(this->caches ? int64_t(this->caches->byteSize()) : 0) {}

        std::vector<int32_t> tokens; // from the prompt's first token
        std::shared_ptr<const Caches> caches;
        int64_t bytes = 0;
    };

    explicit BasicPromptPrefixStore(int64_t capacity = defaultCapacity,
                                    int64_t byteBudget = defaultByteBudget)
        : m_capacity(capacity), m_byteBudget(byteBudget) {}

    int64_t capacity() const { return m_capacity; }
    int64_t byteBudget() const { return m_byteBudget; }

    // The entry stored for exactly this system text; a hit makes it the most recently used.
    std::optional<Entry> entry(const QString& system) {
        QMutexLocker locker(&m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->first == system) {
                auto pair = std::move(*it);
                m_entries.erase(it);
                m_entries.push_back(std::move(pair));
                return m_entries.back().second;
            }
        }
        return std::nullopt;
    }

    // Replaces the text's entry. An entry larger than the whole budget is not kept (and the text's older
    // entry is gone too); otherwise the least recently used entries go until both limits hold.
    void store(Entry entry, const QString& system) {
        QMutexLocker locker(&m_mutex);
        std::erase_if(m_entries, [&](const auto& pair) { return pair.first == system; });
        if (entry.bytes > m_byteBudget) {
            return;
        }
        m_entries.emplace_back(system, std::move(entry));
        while (int64_t(m_entries.size()) > m_capacity || totalBytes() > m_byteBudget) {
            m_entries.erase(m_entries.begin());
        }
    }

    void removeAll() {
        QMutexLocker locker(&m_mutex);
        m_entries.clear();
    }

private:
    int64_t totalBytes() const {
        int64_t total = 0;
        for (const auto& pair : m_entries) {
            total += pair.second.bytes;
        }
        return total;
    }

    const int64_t m_capacity;
    const int64_t m_byteBudget;
    QMutex m_mutex;
    std::vector<std::pair<QString, Entry>> m_entries; // least recently used first; guarded by m_mutex
};

} // namespace corvane

namespace corvane {
class ModelCaches;
// The store of the local engine, over the runtime's caches.
using PromptPrefixStore = BasicPromptPrefixStore<ModelCaches>;
} // namespace corvane
