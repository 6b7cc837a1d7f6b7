/*
 * These tests fix three pieces of the model installation: where files live on disk, what the
 * catalog entry pins, and how install states compare. Paths are computed from an environment
 * object passed in, so nothing depends on the real home folder. Sizes, digests and addresses are
 * checked as literal values, which means that a change of pinned revision has to update them
 * together.
 */
#include "kit/app/CorvanePaths.h"

#include "kit/models/ModelInstallState.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace corvane;

// The root is picked by precedence: CORVANE_HOME, then XDG_DATA_HOME, then .local/share under
// HOME. The variables are added from weakest to strongest, so each assertion shows the new one
// taking over.
TEST(CorvanePaths, HomeOverrideAndLayout) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), QStringLiteral("/home/u"));
    // An override that is present but empty counts as unset; otherwise the root would become an
    // empty path.
    env.insert(QStringLiteral("CORVANE_HOME"), QString());
    EXPECT_EQ(CorvanePaths::live(env).root, QStringLiteral("/home/u/.local/share/Corvane"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/xdg"));
    EXPECT_EQ(CorvanePaths::live(env).root, QStringLiteral("/xdg/Corvane"));

    // The override is taken as the root itself, with no Corvane folder appended, unlike the two
    // cases above.
    env.insert(QStringLiteral("CORVANE_HOME"), QStringLiteral("/tmp/x"));
    const CorvanePaths paths = CorvanePaths::live(env);
    LLMModel model;
    model.id = QStringLiteral("m");
    EXPECT_EQ(paths.database(), QStringLiteral("/tmp/x/corvane.sqlite"));
    EXPECT_EQ(paths.telemetryJournal(), QStringLiteral("/tmp/x/telemetry-journal.json"));
    EXPECT_EQ(paths.modelsDirectory(), QStringLiteral("/tmp/x/Models/LLM"));
    EXPECT_EQ(paths.directory(model), QStringLiteral("/tmp/x/Models/LLM/m"));
    // Staging sits under the models directory, in a dot folder with one entry per model id, apart
    // from the final folder of the same model.
    EXPECT_EQ(paths.stagingDirectory(model), QStringLiteral("/tmp/x/Models/LLM/.staging/m"));
    EXPECT_EQ(paths, CorvanePaths::live(env));
    EXPECT_NE(paths, CorvanePaths{QStringLiteral("/tmp/y")});
}

TEST(LLMModel, CatalogLabelAndAddresses) {
    const LLMModel& main = LLMModelCatalog::main();
    // The label uses decimal gigabytes, a comma and one rounded digit: 5,179,239,349 bytes give
    // 5.179, shown as 5,2. Binary units would give 4,8.
    EXPECT_EQ(main.downloadSizeLabel(), QStringLiteral("5,2 Go"));
    // This is the exact sum of the eight file sizes listed below, so changing one file's size
    // means changing this total too.
    EXPECT_EQ(main.downloadSizeBytes, 5'179'239'349);
    EXPECT_EQ(main.revision, QStringLiteral("475b9088d29754a3379866cf5aeb6b41acd313c2"));
    // The files of that commit, as its public manifests list them.
    const std::vector<std::tuple<QString, qint64, QString>> pinned = {
        {"chat_template.jinja", 17336, "2f1b4d75d067bae3fe44e676721c7f077d243bc007156cb9c2f8b5836613d082"},
        {"config.json", 6628, "780ccb3a514a5f1ced161d383f948fc22eca9b84b752ca19494f625bd9bad7a6"},
        {"generation_config.json", 208, "d4226bbe3117d2d253ba4609720ba82c6c4ce4627a9a6ae05387c78983ac03de"},
        {"model.safetensors", 5146800534, "932b8271fc3fe65adcc78b96c10c6268bbfb13e8f67d1358727c0d6ee97e1eff"},
        {"model.safetensors.index.json", 240961,
         "f8accac59ee7efe87e0c298c854610b262c3cadd477407503147c71209ff0093"},
        {"processor_config.json", 1316, "de3e580aebdc98272d4c4547daffe6525fcbae18a83a0e0bcf0d7444d4ee6f37"},
        {"tokenizer.json", 32169626, "cc8d3a0ce36466ccc1278bf987df5f71db1719b9ca6b4118264f45cb627bfe0f"},
        {"tokenizer_config.json", 2740, "080d9e1aff284e2f6043889cd05367966f7c7b80e025fbc0b06745e218158656"},
    };
    QStringList names;
    for (const auto& [name, size, digest] : pinned) {
        names.append(name);
        EXPECT_EQ(main.fileSizes.value(name), size) << name.toStdString();
        EXPECT_EQ(main.digests.value(name), digest) << name.toStdString();
    }
    // List equality also compares order, so the catalog must name its files in the order of the
    // table.
    EXPECT_EQ(main.files, names);
    // The loop finds missing or wrong entries but not extra ones; these two counts close that gap.
    EXPECT_EQ(main.digests.size(), 8);
    EXPECT_EQ(main.fileSizes.size(), 8);
    // Work on a copy: main is a const reference to the catalog's own entry.
    LLMModel other = main;
    other.downloadSizeBytes = 12'345'678'901;
    EXPECT_EQ(other.downloadSizeLabel(), QStringLiteral("12,3 Go"));
    other.downloadSizeBytes = 0;
    EXPECT_EQ(other.downloadSizeLabel(), QStringLiteral("0,0 Go"));
    other.revision = QString(40, QLatin1Char('a'));
    EXPECT_EQ(other.remoteURL(QStringLiteral("tokenizer.json"))->toString(),
              QStringLiteral("https://huggingface.co/mlx-community/gemma-4-e4b-it-4bit/resolve/") + other.revision +
                  QStringLiteral("/tokenizer.json"));
    // An explicit revision replaces the pinned one, so both calls must build the same address.
    EXPECT_EQ(main.remoteURL(QStringLiteral("config.json"), other.revision),
              other.remoteURL(QStringLiteral("config.json")));
    EXPECT_EQ(main.apiURL(QStringLiteral("revision/main"))->toString(),
              QStringLiteral("https://huggingface.co/api/models/mlx-community/gemma-4-e4b-it-4bit/revision/main"));
    std::swap(other.files[0], other.files[1]);
    EXPECT_NE(other.files, main.files);
}

TEST(ModelInstallState, EqualityAndReadiness) {
    EXPECT_EQ(ModelInstallState::downloading(0.5), ModelInstallState::downloading(0.5));
    EXPECT_NE(ModelInstallState::downloading(0.5), ModelInstallState::downloading(0.6));
    EXPECT_NE(ModelInstallState::downloading(0.5), ModelInstallState::ready());
    // A full progress fraction is still a download in progress; only the ready state counts as
    // installed.
    EXPECT_FALSE(ModelInstallState::downloading(1.0).isReady());
    EXPECT_FALSE(ModelInstallState::notInstalled().isReady());
    EXPECT_TRUE(ModelInstallState::ready().isReady());
}
