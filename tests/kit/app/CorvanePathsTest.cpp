#include "kit/app/CorvanePaths.h"
#include "kit/models/ModelInstallState.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

TEST(CorvanePaths, HomeOverrideAndLayout) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), QStringLiteral("/home/u"));
    env.insert(QStringLiteral("CORVANE_HOME"), QString());
    EXPECT_EQ(CorvanePaths::live(env).root, QStringLiteral("/home/u/.local/share/Corvane"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/xdg"));
    EXPECT_EQ(CorvanePaths::live(env).root, QStringLiteral("/xdg/Corvane"));

    env.insert(QStringLiteral("CORVANE_HOME"), QStringLiteral("/tmp/x"));
    const CorvanePaths paths = CorvanePaths::live(env);
    LLMModel model;
    model.id = QStringLiteral("m");
    EXPECT_EQ(paths.database(), QStringLiteral("/tmp/x/corvane.sqlite"));
    EXPECT_EQ(paths.telemetryJournal(), QStringLiteral("/tmp/x/telemetry-journal.json"));
    EXPECT_EQ(paths.modelsDirectory(), QStringLiteral("/tmp/x/Models/LLM"));
    EXPECT_EQ(paths.directory(model), QStringLiteral("/tmp/x/Models/LLM/m"));
    EXPECT_EQ(paths.stagingDirectory(model), QStringLiteral("/tmp/x/Models/LLM/.staging/m"));
    EXPECT_EQ(paths, CorvanePaths::live(env));
    EXPECT_NE(paths, CorvanePaths{QStringLiteral("/tmp/y")});
}

TEST(LLMModel, CatalogLabelAndAddresses) {
    const LLMModel& main = LLMModelCatalog::main();
    EXPECT_EQ(main.downloadSizeLabel(), QStringLiteral("4,2 Go"));
    EXPECT_EQ(main.files.size(), 8);
    EXPECT_EQ(QSet<QString>(main.files.begin(), main.files.end()),
              QSet<QString>(main.digests.keyBegin(), main.digests.keyEnd()));
    LLMModel other = main;
    other.downloadSizeBytes = 12'345'678'901;
    EXPECT_EQ(other.downloadSizeLabel(), QStringLiteral("12,3 Go"));
    other.downloadSizeBytes = 0;
    EXPECT_EQ(other.downloadSizeLabel(), QStringLiteral("0,0 Go"));
    other.revision = QString(40, QLatin1Char('a'));
    EXPECT_EQ(other.remoteURL(QStringLiteral("tokenizer.json"))->toString(),
              QStringLiteral("https://huggingface.co/mlx-community/gemma-4-e4b-it-4bit/resolve/") + other.revision +
                  QStringLiteral("/tokenizer.json"));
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
    EXPECT_FALSE(ModelInstallState::downloading(1.0).isReady());
    EXPECT_FALSE(ModelInstallState::notInstalled().isReady());
    EXPECT_TRUE(ModelInstallState::ready().isReady());
}
