/*
 * These tests ask the runtime which tensors it can resolve, first with no folder given and then
 * for model folders written into a temporary directory. The second test keeps one folder and
 * changes its weights between two checks, so the order of its steps matters.
 */
#include "inference/RuntimeDiagnostics.h"

#include "lm/testing/FixtureWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

TEST(RuntimeDiagnostics, TheRuntimeResolvesTheProbeModelsTensors) {
    EXPECT_TRUE(RuntimeDiagnostics::layerParametersAreVisible());
    EXPECT_TRUE(RuntimeDiagnostics::reflectedLabels().isEmpty());
}

TEST(RuntimeDiagnostics, AModelMissingATensorIsReportedByName) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    lm::testing::FixtureSpec spec;
    spec.withVisionTensors = false;
    lm::testing::writeModelFolder(folder.path().toStdString(), spec);
    // This baseline must pass first: it shows that leaving out the vision tensors is harmless, so
    // the later failure can only come from the replaced weights.
    ASSERT_TRUE(RuntimeDiagnostics::layerParametersAreVisible(folder.path()));

    // The same checkpoint with one file holding nothing but the token embeddings.
    const std::filesystem::path root = folder.path().toStdString();
    std::filesystem::remove(root / "model.safetensors.index.json");
    // BF16 takes two bytes per element, so the 640 x 128 shape needs 163,840 bytes of data.
    lm::testing::writeSafetensors(root / "model.safetensors",
                                  {{"language_model.model.embed_tokens.weight", "BF16", {640, 128},
                                    std::vector<uint8_t>(640 * 128 * 2)}});
    EXPECT_FALSE(RuntimeDiagnostics::layerParametersAreVisible(folder.path()));
    const QStringList missing = RuntimeDiagnostics::reflectedLabels(folder.path());
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing.first().startsWith(QStringLiteral("language_model."))) << missing.first().toStdString();
}
