/*
 * Checks how answers from a model hub are turned into expected digests, sizes and a commit id, and
 * how a pin of these survives being saved as JSON. The parsers get well-formed input next to near
 * misses, and must yield nullopt for what they cannot use instead of a partial or guessed value.
 */
#include "inference/ModelPin.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Digests of the exact lengths in hex digits: 64 for SHA-256, 40 for a Git SHA-1. The second also
// serves as a commit id.
const QString sha256A(64, QLatin1Char('a'));
const QString blobB(40, QLatin1Char('b'));

TEST(ModelHubAnswers, TakesOnlyWellFormedDigestsAndSizesFromTheListing) {
    // The digest is spliced in as upper case but expected back in lower case, so the parser has to
    // normalise it. Each later file entry except config.json has a single defect.
    const QByteArray listing = R"([
        {"type": "directory", "path": "docs", "oid": "x", "size": 0},
        {"type": "file", "path": "model.safetensors", "oid": "1111111111111111111111111111111111111111",
         "size": 300, "lfs": {"oid": ")" +
                               sha256A.toUpper().toLatin1() + R"(", "size": 300, "pointerSize": 134}},
        {"type": "file", "path": "config.json", "oid": ")" +
                               blobB.toLatin1() + R"(", "size": 42},
        {"type": "file", "path": "short.json", "oid": "bbbb", "size": 42},
        {"type": "file", "path": "negative.json", "oid": ")" +
                               blobB.toLatin1() + R"(", "size": -1},
        {"type": "file", "path": "fraction.json", "oid": ")" +
                               blobB.toLatin1() + R"(", "size": 4.5},
        {"type": "file", "path": "lfs-without-oid.bin", "oid": ")" +
                               blobB.toLatin1() + R"(", "size": 9,
         "lfs": {"size": 9}},
        {"type": "file", "path": "no-digest.txt", "size": 3}
    ])";
    const auto files = ModelHubAnswers::listedFiles(listing);
    ASSERT_TRUE(files.has_value());
    // The lfs digest must win over the entry's own oid of forty 1s.
    EXPECT_EQ(files->value("model.safetensors"), (ExpectedFile{ExpectedFile::Digest::sha256, sha256A, 300}));
    EXPECT_EQ(files->value("config.json"), (ExpectedFile{ExpectedFile::Digest::gitBlobSha1, blobB, 42}));
    for (const char* bad :
         {"short.json", "negative.json", "fraction.json", "lfs-without-oid.bin", "no-digest.txt"}) {
        // A listed file with unusable data stays in the result without a value, which contains
        // tells apart from a path that was not listed. For lfs-without-oid.bin the valid outer oid
        // must not be used as a fallback.
        EXPECT_TRUE(files->contains(bad)) << bad;
        EXPECT_EQ(files->value(bad), std::nullopt) << bad;
    }
    EXPECT_FALSE(files->contains("docs"));

    // Valid JSON with an object at the root, then JSON that breaks off: both fail the whole
    // listing.
    EXPECT_EQ(ModelHubAnswers::listedFiles(R"({"error": "Repository not found"})"), std::nullopt);
    EXPECT_EQ(ModelHubAnswers::listedFiles("[{"), std::nullopt);
}

TEST(ModelHubAnswers, AcceptsOnlyACommitIdAsTheRevisionsSha) {
    EXPECT_EQ(ModelHubAnswers::commitOfRevision(R"({"id": "a/b", "sha": ")" + blobB.toLatin1() + R"("})"),
              blobB);
    // Forty upper-case digits are refused here, unlike the upper-case digest in the listing. The
    // other answers have a wrong form, a wrong type, a wrong root or no JSON at all.
    for (const QByteArray& answer : {R"({"sha": "../../../etc/passwd"})", R"({"sha": "main"})",
                                     R"({"sha": "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"})",
                                     R"({"sha": 7})", R"(["sha"])", "not json"}) {
        EXPECT_EQ(ModelHubAnswers::commitOfRevision(answer), std::nullopt) << answer.toStdString();
    }
}

TEST(ModelPin, RoundTripsAndRefusesADamagedFile) {
    ModelPin pin;
    pin.revision = blobB;
    // The size is above 2,147,483,647, so a round trip through a signed 32-bit integer would fail
    // the comparison.
    pin.files.insert("model.safetensors", {ExpectedFile::Digest::sha256, sha256A, 4'200'000'000});
    pin.files.insert("config.json", {ExpectedFile::Digest::gitBlobSha1, blobB, 42});
    EXPECT_EQ(ModelPin::fromJson(pin.toJson()), pin);

    const QByteArray json = pin.toJson();
    // The copies are needed because replace edits in place. Replacing blobB shortens both the
    // revision and the config.json digest, and "{}" is valid JSON that lacks the fields.
    for (const QByteArray& damaged :
         {json.left(json.size() / 2), QByteArray(json).replace(blobB.toLatin1(), "b"),
          QByteArray(json).replace("42", "-42"), QByteArray("{}"), QByteArray()}) {
        EXPECT_EQ(ModelPin::fromJson(damaged), std::nullopt) << damaged.toStdString();
    }
}

} // namespace
