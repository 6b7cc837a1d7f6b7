/*
 * Checks which folders ensureModelFolder is willing to write into. One test plants foreign files
 * and expects a throw that leaves them in place; the other plants a staging folder holding the
 * marker file and expects a finished model in its stead.
 */
#include "TempDir.h"
#include "lm/testing/FixtureWriter.h"

#include <fstream>
#include <gtest/gtest.h>

namespace corvane::lm {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

void writeFile(const fs::path& path, const char* text) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // caller looks.
    std::ofstream(path) << text;
}

TEST(FixtureFolder, NeverDeletesAFolderItDidNotCreate) {
    TempDir dir;
    // A real model folder, or anything else, named by mistake; and a folder that happens to have the
    // staging name.
    const fs::path model = dir.path() / "my-model";
    writeFile(model / "model.safetensors", "weights");
    const fs::path other = dir.path() / "other";
    // Appending to the string names a sibling of other; operator/ would create other itself, which
    // the last check needs absent.
    writeFile(fs::path(other.string() + ".partial") / "notes.txt", "mine");

    EXPECT_THROW(testing::ensureModelFolder(model, {}), std::runtime_error);
    EXPECT_TRUE(fs::exists(model / "model.safetensors"));
    EXPECT_EQ(fs::directory_iterator(model)->path().filename(), "model.safetensors");
    EXPECT_THROW(testing::ensureModelFolder(other, {}), std::runtime_error);
    EXPECT_TRUE(fs::exists(other.string() + ".partial/notes.txt"));
    EXPECT_FALSE(fs::exists(other));
}

TEST(FixtureFolder, WritesOnceThenReusesAndClearsItsOwnInterruptedRun) {
    TempDir dir;
    const fs::path model = dir.path() / "bench" / "model";
    // What a run stopped half-way left behind.
    writeFile(fs::path(model.string() + ".partial") / "corvane-fixture-staging", "");
    EXPECT_TRUE(testing::ensureModelFolder(model, {}));
    EXPECT_TRUE(fs::exists(model / "complete"));
    EXPECT_TRUE(fs::exists(model / "config.json"));
    EXPECT_FALSE(fs::exists(model.string() + ".partial"));
    EXPECT_FALSE(fs::exists(model / "corvane-fixture-staging"));
    // False means the finished folder was reused.
    EXPECT_FALSE(testing::ensureModelFolder(model, {}));
}

} // namespace
} // namespace corvane::lm
