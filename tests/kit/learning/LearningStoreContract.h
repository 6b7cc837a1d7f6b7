#pragma once

#include "kit/learning/LearningStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvane::test {

// One implementation of the learning store under the shared contract suite. `make` builds a fresh store
// whose files, if any, go under the given folder.
struct LearningStoreFactory {
    std::string name;
    std::function<std::shared_ptr<LearningStore>(const QString& folder)> make;
    // The database takes a new row for a card saved again; the in-memory store keeps its place.
    bool replacedCardMovesLast = false;
};

inline void PrintTo(const LearningStoreFactory& factory, std::ostream* out) { *out << factory.name; }

inline std::string storeName(const testing::TestParamInfo<LearningStoreFactory>& info) { return info.param.name; }

class LearningStoreContract : public testing::TestWithParam<LearningStoreFactory> {};

} // namespace corvane::test
