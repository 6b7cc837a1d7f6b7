/*
 * Rewrites integers in a fixture checkpoint's config.json and checks that loading fails with an
 * error naming the offending field or product, then checks how the key/value caches grow. The
 * config tests share one model folder and one copy of the original text, both made once for the
 * suite. Each case starts again from that original, so edits never pile up from case to case, and
 * the file is restored after each test. The cache tests use no folder: they watch byte counts, row
 * addresses and row contents.
 */
#include "TempDir.h"
#include "lm/Gemma4Model.h"
#include "lm/KvCache.h"
#include "lm/LmError.h"
#include "lm/testing/FixtureWriter.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace corvane::lm {
namespace {

using testing::TempDir;

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A small checkpoint whose config.json each case rewrites.
class HostileConfig : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempDir;
        testing::writeModelFolder(folder_->path(), testing::FixtureSpec{});
        original_ = new std::string(readText(folder_->path() / "config.json"));
    }
    static void TearDownTestSuite() {
        delete folder_;
        delete original_;
    }
    void TearDown() override { std::ofstream(folder_->path() / "config.json") << *original_; }

    // Sets every `"key": <integer>` of config.json to `value`.
    static void set(const std::string& key, const std::string& value) {
        // The quotes and colon make the key match whole: "hidden_size" leaves
        // "hidden_size_per_layer_input" alone, and "head_dim" leaves "global_head_dim" alone.
        const std::regex field("\"" + key + "\": -?[0-9]+");
        const std::string text = std::regex_replace(*original_, field, "\"" + key + "\": " + value);
        // Unchanged text means the key was not found or already had this value, so the case would
        // test nothing.
        ASSERT_NE(text, *original_) << key;
        // The temporary stream closes at the end of the statement, so the whole text is on disk
        // before the next load.
        std::ofstream(folder_->path() / "config.json") << text;
    }
    // What loading the checkpoint throws; empty when it loads.
    static std::string loadError() {
        // Only LmError is turned into text; an exception of another type escapes and fails the
        // test.
        try {
            Gemma4Model::load(folder_->path(), {.threads = 1});
        } catch (const LmError& e) {
            return e.what();
        }
        return {};
    }

    static inline TempDir* folder_ = nullptr;
    static inline std::string* original_ = nullptr;
};

TEST_F(HostileConfig, EachIntegerFieldOutOfRangeFailsTheLoadNamingTheField) {
    const struct {
        const char* key;
        bool zeroIsValid;
    } fields[] = {
        {"hidden_size", false},         {"num_hidden_layers", false},
        {"intermediate_size", false},   {"num_attention_heads", false},
        {"num_key_value_heads", false}, {"head_dim", false},
        {"global_head_dim", false},     {"sliding_window", false},
        {"num_kv_shared_layers", true}, {"hidden_size_per_layer_input", true},
        {"vocab_size", false},          {"vocab_size_per_layer_input", false},
        {"eos_token_id", true},         {"bits", false},
        {"group_size", false},
    };
    for (const auto& f : fields) {
        // Zero, a negative, then values past a 32-bit int: 2^31, 2^32 - 1 and 2^32 + 4. Cut to 32
        // bits, the last would become a plausible 4, so it shows a range check made after
        // narrowing.
        for (const char* value : {"0", "-1", "2147483648", "4294967295", "4294967300"}) {
            SCOPED_TRACE(std::string(f.key) + " = " + value);
            set(f.key, value);
            // The load also runs for zeros that are valid, so a crash there still shows. When
            // loading succeeds the text is empty and the search for the key below fails.
            const std::string error = loadError();
            if (f.zeroIsValid && std::string(value) == "0")
                continue; // loads, or fails on the tensors that no longer match
            EXPECT_NE(error.find(f.key), std::string::npos) << error;
        }
    }
}

// Each value here fits an int by itself; the error must name the product. Some products pass 32
// bits, such as 16777216 x 65536 = 2^40, but 1024 x 8192 = 8388608 does not, so the refusal cannot
// rest on int overflow alone.
TEST_F(HostileConfig, SizesThatWouldNotFitAreRefusedNamingTheirFields) {
    const struct {
        std::vector<std::pair<std::string, std::string>> values;
        const char* named;
    } cases[] = {
        {{{"num_attention_heads", "1024"}, {"head_dim", "8192"}, {"global_head_dim", "8192"}},
         "num_attention_heads x head size"},
        {{{"hidden_size_per_layer_input", "65536"}}, "num_hidden_layers x hidden_size_per_layer_input"},
        {{{"vocab_size", "16777216"}, {"vocab_size_per_layer_input", "640"}, {"hidden_size", "65536"}},
         "vocab_size x hidden_size"},
        {{{"intermediate_size", "262144"}, {"hidden_size", "65536"}}, "intermediate_size x hidden_size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // The edits of one case build up in this text. Calling set() for each key would keep only
        // the last, since it starts from the original every time.
        std::string text = *original_;
        for (const auto& [key, value] : c.values)
            text =
                std::regex_replace(text, std::regex("\"" + key + "\": [0-9]+"), "\"" + key + "\": " + value);
        std::ofstream(folder_->path() / "config.json") << text;
        EXPECT_NE(loadError().find(c.named), std::string::npos) << loadError();
    }
}

TEST(KvCaches, AWideSlidingWindowTakesMemoryOnlyForThePositionsWritten) {
    testing::FixtureSpec spec;
    spec.slidingWindow = 1 << 16;
    const ModelConfig config = spec.toConfig();
    KvCaches caches(config, 512);
    EXPECT_EQ(caches.byteSize(), 0u);
    // Eight positions in each layer must count as exactly eight. A layer that took its whole
    // window of 65536 at once would count 8192 times as many.
    for (int i = 0; i < caches.layerCount(); ++i)
        caches.layer(i).reserve(8);
    EXPECT_EQ(caches.byteSize(), size_t(8 * config.kvBytesPerPosition()));
}

TEST(KvCaches, GrowingOnePositionAtATimeMovesTheRowsOnlyAFewTimes) {
    // As decode grows it: a full cache and a ring that fills up, each row written as it is reserved.
    for (const int ring : {0, 300}) {
        SCOPED_TRACE(ring);
        LayerKvCache cache(2, 8, ring);
        int moves = 0;
        const float* base = nullptr;
        for (int p = 0; p < 1000; ++p) {
            cache.reserve(p + 1);
            // Row 0's address changes when the storage moves. The first allocation counts too, as
            // base starts null.
            if (cache.keys(0) != base)
                ++moves;
            base = cache.keys(0);
            cache.keys(p)[0] = float(p);
            cache.values(p)[15] = float(-p);
        }
        // Growth by doubling from 1 to 1000 rows would take about 11 allocations, well under this
        // limit.
        EXPECT_LE(moves, 24); // 1000 when every position moved them
        // Ring 0 keeps all 1000 positions; a ring of 300 keeps the last 300, 700 to 999. Their
        // values must have survived both the moves and the wrapping.
        const int kept = ring ? ring : 1000;
        for (int p = 1000 - kept; p < 1000; ++p) {
            EXPECT_EQ(cache.keys(p)[0], float(p));
            EXPECT_EQ(cache.values(p)[15], float(-p));
        }
    }
}

} // namespace
} // namespace corvane::lm
