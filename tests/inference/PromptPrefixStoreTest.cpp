/*
 * Pins down the limits of the prompt prefix store, by entry count and by bytes, and the rule for
 * how much of a prompt can be reused. The store is instantiated with a fake cache type that merely
 * reports a size, so budgets of many MiB are tested without allocating them. Lookups count as use,
 * so the order of checks within a test affects what is evicted next.
 */
#include "inference/PromptPrefixStore.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

struct FakeCaches {
    size_t bytes = 0;
    size_t byteSize() const { return bytes; }
};

using Store = BasicPromptPrefixStore<FakeCaches>;
constexpr int64_t MiB = 1024 * 1024;

Store::Entry entryOf(int64_t bytes, std::vector<int32_t> tokens = {1, 2, 3}) {
    return Store::Entry(std::move(tokens), std::make_shared<const FakeCaches>(FakeCaches{size_t(bytes)}));
}

// Not a passive check: it goes through entry, which makes a found text the most recently used.
bool holds(Store& store, const QString& system) {
    return store.entry(system).has_value();
}

TEST(PromptPrefixStore, EvictsTheLeastRecentlyUsedBeyondFourEntries) {
    Store store;
    EXPECT_EQ(store.capacity(), 4);
    // 160 MiB: 160 * 1,048,576 = 167,772,160.
    EXPECT_EQ(store.byteBudget(), 167'772'160);
    for (const char* system : {"a", "b", "c", "d"}) {
        store.store(entryOf(MiB), system);
    }
    EXPECT_FALSE(holds(store, "missing")); // a miss changes nothing
    EXPECT_TRUE(holds(store, "a"));        // a is now the most recent, b the least
    // The fifth entry exceeds the capacity of four. Without the lookup of "a" just before, "a"
    // would be the one to go instead of "b".
    store.store(entryOf(MiB), "e");
    EXPECT_FALSE(holds(store, "b"));
    for (const char* system : {"a", "c", "d", "e"}) {
        EXPECT_TRUE(holds(store, system)) << system;
    }
}

TEST(PromptPrefixStore, StoringAgainReplacesTheTextsEntry) {
    Store store;
    store.store(entryOf(MiB, {1}), "a");
    store.store(entryOf(MiB, {2}), "a");
    EXPECT_EQ(store.entry("a")->tokens, std::vector<int32_t>{2});
}

TEST(PromptPrefixStore, KeepsTheByteBudgetOnRealSizes) {
    Store store;
    store.store(entryOf(MiB), "old");
    // One MiB over the budget of 160.
    store.store(entryOf(161 * MiB), "old"); // larger than the budget: not kept, and the old entry is gone
    EXPECT_FALSE(holds(store, "old"));

    store.store(entryOf(100 * MiB), "first");
    store.store(entryOf(100 * MiB), "second"); // 200 MiB cannot stay together
    EXPECT_FALSE(holds(store, "first"));
    EXPECT_TRUE(holds(store, "second"));

    // The limit is inclusive, but 160 + 100 MiB is over it, so "second" has to leave.
    store.store(entryOf(160 * MiB), "exact"); // exactly the budget is kept, alone
    EXPECT_TRUE(holds(store, "exact"));
    EXPECT_FALSE(holds(store, "second"));
}

TEST(PromptPrefixStore, HandedOutCachesOutliveEvictionAndRemoveAll) {
    Store store;
    store.store(entryOf(7), "a");
    // The returned entry shares ownership of its caches, so they stay alive after the store drops
    // its own reference.
    const auto entry = store.entry("a");
    store.removeAll();
    EXPECT_FALSE(holds(store, "a"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->caches->byteSize(), 7u);
    // The entry was built without an explicit size, so bytes must have been taken from the caches'
    // byteSize.
    EXPECT_EQ(entry->bytes, 7);
}

TEST(PromptPrefix, SharedLengthLeavesAtLeastOnePromptToken) {
    std::vector<int32_t> thirtyThenDiffer(40);
    std::vector<int32_t> comparison(35);
    for (int i = 0; i < 40; ++i) {
        thirtyThenDiffer[size_t(i)] = i;
    }
    for (int i = 0; i < 35; ++i) {
        // Equal at indexes 0 to 29, then -1 against 30. The result of 30 is below both the
        // prompt's cap of 39 and the comparison's length of 35, so the mismatch alone decides it.
        comparison[size_t(i)] = i < 30 ? i : -1;
    }
    const std::vector<int32_t> five{1, 2, 3, 4, 5};
    struct Case {
        std::vector<int32_t> prompt, comparison;
        int64_t expected;
    };
    // Expected is the common prefix, capped at the prompt length minus one and never below 0. {7}
    // against {7} shares 1 token but the cap is 0; for the empty prompt the cap would be -1, yet 0
    // is required.
    const Case cases[] = {
        {thirtyThenDiffer, comparison, 30},
        {{7}, {7}, 0},        // a one-token prompt
        {five, {}, 0},        // an empty comparison
        {five, five, 4},      // identical lists: n - 1
        {five, {1, 2}, 2},    // the shorter comparison bounds it
        {five, {9, 2, 3}, 0}, // differs at once
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PromptPrefix::sharedLength(c.prompt, c.comparison), c.expected);
    }
}

} // namespace
