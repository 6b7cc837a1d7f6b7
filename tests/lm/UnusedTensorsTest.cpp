/*
 * Checks on Linux that large tensors the text decoder does not use cost no memory. Two model
 * folders are written from one spec, with and without the towers; both must give equal logits, and
 * then the process's own memory map shows how much of the larger file is mapped and resident.
 */
#include "TempDir.h"
#include "lm/Gemma4Model.h"
#include "lm/testing/FixtureWriter.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace corvane::lm;
using namespace corvane::lm::testing;

namespace {

// What this process maps of a file, and how much of that is resident, from /proc/self/smaps.
struct Mapped {
    uint64_t bytes = 0;
    uint64_t resident = 0;
};

// Adds up every mapping of the file, since it may be mapped in several pieces. A header line names
// the mapping, and the field lines after it belong to it until the next header.
Mapped mappedOf(const std::filesystem::path& file) {
    Mapped m;
    std::ifstream smaps("/proc/self/smaps");
    // The kernel lists resolved paths, so a symlink in the folder's path would otherwise match
    // nothing.
    const std::string name = std::filesystem::canonical(file).string();
    bool inFile = false;
    for (std::string line; std::getline(smaps, line);) {
        const size_t space = line.find(' ');
        // Field names such as "Anonymous:" also start with a hex digit, but only a header has a
        // dash before its first space.
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < space) {
            inFile =
                line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0;
        } else if (inFile && line.rfind("Size:", 0) == 0) {
            // Values are in kB: "Size: 4 kB" adds 4096 bytes.
            m.bytes += std::stoull(line.substr(5)) * 1024;
        } else if (inFile && line.rfind("Rss:", 0) == 0) {
            m.resident += std::stoull(line.substr(4)) * 1024;
        }
    }
    return m;
}

TEST(UnusedTensors, TowersAreSkippedUnmappedAndNeverResident) {
    constexpr uint64_t tower = 24u << 20;
    TempDir withTowers, without;
    FixtureSpec spec;
    spec.towerBytes = tower;
    writeModelFolder(withTowers.path(), spec);
    spec.towerBytes = 0;
    writeModelFolder(without.path(), spec);
    const auto file = withTowers.path() / "model.safetensors";
    const uint64_t fileBytes = std::filesystem::file_size(file);
    // Also keeps the unsigned subtraction below from wrapping.
    ASSERT_GT(fileBytes, 3 * tower);

    auto model = Gemma4Model::load(withTowers.path(), {.threads = 2});
    auto plain = Gemma4Model::load(without.path(), {.threads = 2});
    const std::vector<int32_t> ids = {2, 105, 500, 501, 502, 106};
    KvCaches caches = model->newCaches();
    KvCaches plainCaches = plain->newCaches();
    // The towers change nothing the decoder computes.
    EXPECT_EQ(model->forwardLogits(ids, caches), plain->forwardLogits(ids, plainCaches));

    // Their pages are not even mapped, so nothing can bring them in; what is resident is the text part.
    const Mapped mapped = mappedOf(file);
    const uint64_t textBytes = fileBytes - 3 * tower;
    // Six pages, 24576 bytes, allow for ranges rounded out to page borders; one mapped tower would
    // exceed that by about 25 million bytes.
    EXPECT_LE(mapped.bytes, textBytes + 6 * 4096);
    EXPECT_LE(mapped.resident, textBytes + 6 * 4096);
    // Rules out a lookup that matched no mapping, whose zeros would pass both limits above.
    EXPECT_GT(mapped.resident, 0u);
}

} // namespace
