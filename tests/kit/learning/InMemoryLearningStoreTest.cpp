/*
 * Runs the shared learning store contract against the in-memory store, whose factory ignores the
 * path it is given.
 */
#include "LearningStoreContract.h"

#include "kit/learning/InMemoryLearningStore.h"

using namespace corvane;
using namespace corvane::test;

INSTANTIATE_TEST_SUITE_P(InMemory, LearningStoreContract,
                         testing::Values(LearningStoreFactory{
                             "InMemory", [](const QString&) { return std::make_shared<InMemoryLearningStore>(); }, false}),
                         storeName);
