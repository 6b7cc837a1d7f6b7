#include "inference/LocalModelProvisioner.h"

#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "inference/FileDigest.h"
#include "inference/NetworkFileFetcher.h"
#include "kit/app/CorvaneError.h"
#include "support/RunTask.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::testing::LogCapture;
using corvane::testing::LoopbackHttpServer;
using corvane::testing::runTask;

namespace {

// Sends the hub's addresses to the loopback server, through the real network fetcher.
class LoopbackFetcher final : public FileFetching {
public:
    explicit LoopbackFetcher(QUrl base) : m_base(std::move(base)) {}
    QCoro::Task<void> fetch(QUrl url, QString destination, BytesCallback onBytes,
                            std::stop_token stop) override {
        url.setScheme(m_base.scheme());
        url.setHost(m_base.host());
        url.setPort(m_base.port());
        co_await m_inner.fetch(url, destination, std::move(onBytes), stop);
    }

private:
    QUrl m_base;
    NetworkFileFetcher m_inner{NetworkFileFetcher::Options{.allowsPlainHttp = true}};
};

QByteArray bytes(qsizetype size, quint32 seed) {
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& c : data) {
        c = char(generator.bounded(256));
    }
    return data;
}

QString sha256(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

struct Progress {
    QMutex mutex;
    QList<double> values;
    void add(double value) {
        QMutexLocker locker(&mutex);
        values.append(value);
    }
};

class ModelProvisioning : public ::testing::Test {
public:
    void SetUp() override {
        // The third file is the large one, so a transfer can be caught in its middle.
        contents = {
            {"chat_template.jinja", "{{ messages }}"},
            {"config.json", R"({"model_type": "fixture", "hidden_size": 8})"},
            {"model.safetensors", bytes(300'000, 3)},
            {"tokenizer.json", bytes(20'000, 4)},
        };
        model.id = "fixture-model";
        model.displayName = "Fixture";
        model.huggingFaceRepo = "corvane/fixture";
        model.revision = "0123456789abcdef0123456789abcdef01234567";
        for (const auto& [name, body] : contents) {
            model.files.append(name);
            model.digests.insert(name, sha256(body).toUpper()); // pinned digests are compared lowercased
            model.downloadSizeBytes += body.size();
            serve(name);
        }
        paths.root = root.path();
        provisioner =
            std::make_unique<LocalModelProvisioner>(paths, std::make_shared<LoopbackFetcher>(server.base()));
    }

    QString route(const QString& name) const {
        return QStringLiteral("/corvane/fixture/resolve/%1/%2").arg(model.revision, name);
    }
    void serve(const QString& name, LoopbackHttpServer::Route route = {}) {
        if (route.body.isEmpty() && route.status == 200) {
            route.body = contents.at(name);
        }
        server.setRoute(this->route(name), std::move(route));
    }
    int fetches(const QString& name) const { return server.requests(route(name)); }
    qint64 sizeOf(const QString& name) const { return contents.at(name).size(); }

    QString installed(const QString& name) const { return QDir(paths.directory(model)).filePath(name); }
    QString staged(const QString& name) const { return QDir(paths.stagingDirectory(model)).filePath(name); }
    QStringList stagedFiles() const {
        return QDir(paths.stagingDirectory(model)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    void stage(const QString& name, const QByteArray& body) {
        QDir().mkpath(paths.stagingDirectory(model));
        QFile file(staged(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
    }

    void install(std::stop_token stop = {}, Progress* progress = nullptr) {
        auto onProgress = [progress](double value) {
            if (progress) {
                progress->add(value);
            }
        };
        runTask(provisioner->install(model, onProgress, stop));
    }
    // The failure of an install that must fail with a CorvaneError.
    CorvaneError failedInstall() {
        try {
            install();
        } catch (const CorvaneError& error) {
            return error;
        }
        ADD_FAILURE() << "install did not fail";
        return CorvaneError::malformedResponse();
    }

    std::map<QString, QByteArray> contents;
    QTemporaryDir root;
    CorvanePaths paths;
    LoopbackHttpServer server;
    LLMModel model;
    std::unique_ptr<LocalModelProvisioner> provisioner;
};

TEST_F(ModelProvisioning, FreshInstallVerifiesEveryFileAndReportsOneOnlyOnceInPlace) {
    // One file comes through a redirect, as hub files do.
    server.setRoute("/cdn/config.json", {.body = contents.at("config.json")});
    serve("config.json", {.redirectTo = "/cdn/config.json"});
    Progress progress;
    QList<bool> readyWhenReported;
    auto onProgress = [&](double value) {
        progress.add(value);
        readyWhenReported.append(provisioner->state(model).isReady());
    };
    LogCapture log("org.corvane.Corvane.models");

    runTask(provisioner->install(model, onProgress, {}));

    EXPECT_TRUE(provisioner->state(model).isReady());
    EXPECT_EQ(QDir(paths.directory(model)).entryList(QDir::Files, QDir::Name), model.files);
    for (const auto& [name, body] : contents) {
        QFile file(installed(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), body) << name.toStdString();
        EXPECT_EQ(fetches(name), 1) << name.toStdString();
    }
    EXPECT_EQ(server.requests("/cdn/config.json"), 1);
    EXPECT_FALSE(QFileInfo::exists(paths.stagingDirectory(model)));
    EXPECT_FALSE(QFileInfo::exists(paths.stagingDirectory(model) + ".download"));

    ASSERT_GE(progress.values.size(), 5);
    EXPECT_EQ(progress.values.last(), 1.0);
    EXPECT_TRUE(readyWhenReported.last());
    for (qsizetype i = 0; i + 1 < progress.values.size(); ++i) {
        EXPECT_LE(progress.values[i], 0.99);
        EXPECT_FALSE(readyWhenReported[i]);
        if (i > 0) {
            EXPECT_GE(progress.values[i], progress.values[i - 1]);
        }
    }
    EXPECT_EQ(log.count("Downloading model.safetensors of fixture-model"), 1);
    EXPECT_EQ(log.count("Model fixture-model installed"), 1);
}

TEST_F(ModelProvisioning, ZeroDownloadSizeReportsAtMostPointNineNineUntilInPlace) {
    model.downloadSizeBytes = 0;
    Progress progress;
    install({}, &progress);
    ASSERT_FALSE(progress.values.isEmpty());
    EXPECT_EQ(progress.values.takeLast(), 1.0);
    for (double value : progress.values) {
        EXPECT_EQ(value, 0.99);
    }
}

TEST_F(ModelProvisioning, CancelledInstallResumesWithoutFetchingVerifiedFilesAgain) {
    const qint64 beforeThird = sizeOf("chat_template.jinja") + sizeOf("config.json");
    serve("model.safetensors", {.body = contents.at("model.safetensors"), .stallAfter = 100'000});
    std::stop_source cancel;
    Progress progress;
    auto onProgress = [&](double value) {
        progress.add(value);
        if (value * double(model.downloadSizeBytes) > double(beforeThird) + 1) {
            cancel.request_stop(); // bytes of the third file are arriving
        }
    };

    EXPECT_THROW(runTask(provisioner->install(model, onProgress, cancel.get_token())), Cancelled);
    EXPECT_EQ(stagedFiles(), (QStringList{"chat_template.jinja", "config.json"}));
    EXPECT_FALSE(QFileInfo::exists(paths.stagingDirectory(model) + ".download"));
    EXPECT_FALSE(provisioner->state(model).isReady());

    serve("model.safetensors");
    Progress resumed;
    install({}, &resumed);
    EXPECT_TRUE(provisioner->state(model).isReady());
    EXPECT_EQ(fetches("chat_template.jinja"), 1);
    EXPECT_EQ(fetches("config.json"), 1);
    EXPECT_EQ(fetches("model.safetensors"), 2);
    // The resumed install starts from the share already staged.
    EXPECT_DOUBLE_EQ(resumed.values.at(1), double(beforeThird) / double(model.downloadSizeBytes));
}

TEST_F(ModelProvisioning, CancellationBeforeStartFetchesNothing) {
    std::stop_source cancel;
    cancel.request_stop();
    EXPECT_THROW(install(cancel.get_token()), Cancelled);
    EXPECT_EQ(server.totalRequests(), 0);
}

TEST_F(ModelProvisioning, DroppedConnectionFailsAndKeepsVerifiedFilesForTheNextInstall) {
    serve("model.safetensors", {.body = contents.at("model.safetensors"), .dropAfter = 50'000});
    LogCapture log("org.corvane.Corvane.models");

    const CorvaneError error = failedInstall();
    EXPECT_EQ(error.kind(), CorvaneError::Kind::modelDownloadFailed);
    EXPECT_TRUE(error.reason()->contains("model.safetensors")) << error.reason()->toStdString();
    EXPECT_EQ(stagedFiles(), (QStringList{"chat_template.jinja", "config.json"}));
    EXPECT_EQ(log.count("critical Install of fixture-model failed: modelDownloadFailed: "), 1);

    serve("model.safetensors");
    install();
    EXPECT_TRUE(provisioner->state(model).isReady());
    EXPECT_EQ(fetches("chat_template.jinja"), 1);
    EXPECT_EQ(fetches("config.json"), 1);
}

struct FailureCase {
    const char* title;
    std::function<void(ModelProvisioning&)> arrange;
    QString reason;
    QStringList stagedAfter;
};

class ProvisioningFailure : public ModelProvisioning, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ProvisioningFailure, CarriesItsTechnicalReasonAndDeletesOnlyTheFailedFile) {
    const FailureCase& c = GetParam();
    c.arrange(*this);
    LogCapture log("org.corvane.Corvane.models");

    const CorvaneError error = failedInstall();
    EXPECT_EQ(error.kind(), CorvaneError::Kind::modelDownloadFailed);
    EXPECT_EQ(error.reason(), c.reason);
    EXPECT_EQ(error.userMessage(), QStringLiteral("Le téléchargement du modèle a échoué."));
    EXPECT_EQ(log.count("critical Install of fixture-model failed: modelDownloadFailed: " + c.reason), 1);
    EXPECT_EQ(stagedFiles(), c.stagedAfter);
    EXPECT_FALSE(QFileInfo::exists(paths.directory(model)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProvisioningFailure,
    ::testing::Values(
        FailureCase{"NotFound",
                    [](ModelProvisioning& t) { t.serve("config.json", {.status = 404, .body = "gone"}); },
                    "HTTP 404 for config.json",
                    {"chat_template.jinja"}},
        FailureCase{"ServerError",
                    [](ModelProvisioning& t) { t.serve("tokenizer.json", {.status = 500, .body = "oops"}); },
                    "HTTP 500 for tokenizer.json",
                    {"chat_template.jinja", "config.json", "model.safetensors"}},
        FailureCase{"CorruptedBody",
                    [](ModelProvisioning& t) { t.serve("model.safetensors", {.body = bytes(300'000, 99)}); },
                    "digest mismatch for model.safetensors",
                    {"chat_template.jinja", "config.json"}},
        FailureCase{"DigestMissing",
                    [](ModelProvisioning& t) { t.model.digests.remove("model.safetensors"); },
                    "no pinned digest for model.safetensors",
                    {"chat_template.jinja", "config.json"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.title); });

TEST_F(ModelProvisioning, StagedFilesAreCheckedAndOnlyWrongOnesFetched) {
    for (const auto& [name, body] : contents) {
        stage(name, name == "config.json" ? QByteArray("damaged") : body);
    }
    Progress progress;
    install({}, &progress);

    EXPECT_TRUE(provisioner->state(model).isReady());
    EXPECT_EQ(server.totalRequests(), 1);
    EXPECT_EQ(fetches("config.json"), 1);
    const double total = double(model.downloadSizeBytes);
    EXPECT_DOUBLE_EQ(progress.values.first(), double(sizeOf("chat_template.jinja")) / total);
    EXPECT_EQ(progress.values.last(), 1.0);
}

TEST_F(ModelProvisioning, ReinstallReplacesTheOldInstallWholly) {
    install();
    QFile damaged(installed("config.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("damaged");
    damaged.close();
    QFile stray(installed("stray.bin"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    install();
    EXPECT_EQ(QDir(paths.directory(model)).entryList(QDir::Files, QDir::Name), model.files);
    EXPECT_EQ(FileDigest::sha256Hex(installed("config.json")), model.digests["config.json"].toLower());
    EXPECT_EQ(QDir(paths.modelsDirectory() + "/.staging").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
}

TEST_F(ModelProvisioning, SecondInstallOfTheSameModelIsRefusedWhileOneRuns) {
    serve("chat_template.jinja", {.body = contents.at("chat_template.jinja"), .stallAfter = 2});
    std::stop_source cancel;
    QCoro::Task<void> first = provisioner->install(model, {}, cancel.get_token());

    const CorvaneError refused = failedInstall();
    EXPECT_EQ(refused.reason(), "an install of fixture-model is already running");

    cancel.request_stop();
    EXPECT_THROW(runTask(std::move(first)), Cancelled);
    serve("chat_template.jinja");
    install();
    EXPECT_TRUE(provisioner->state(model).isReady());
}

TEST_F(ModelProvisioning, StateNeedsEveryFileAndRemoveDeletesOnlyTheInstall) {
    EXPECT_EQ(provisioner->state(model), ModelInstallState::notInstalled());
    EXPECT_NO_THROW(provisioner->remove(model));

    QDir().mkpath(paths.directory(model));
    for (const QString& name : model.files) {
        QFile file(installed(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // contents play no part
    }
    EXPECT_EQ(provisioner->state(model), ModelInstallState::ready());
    QFile::remove(installed("tokenizer.json"));
    EXPECT_EQ(provisioner->state(model), ModelInstallState::notInstalled());

    stage("config.json", contents.at("config.json"));
    provisioner->remove(model);
    EXPECT_FALSE(QFileInfo::exists(paths.directory(model)));
    EXPECT_EQ(stagedFiles(), QStringList{"config.json"});

    LLMModel empty = model;
    empty.files.clear();
    EXPECT_EQ(provisioner->state(empty), ModelInstallState::notInstalled());
}

TEST(NetworkFileFetcher, RefusesPlainHttpOutsideTests) {
    QTemporaryDir folder;
    NetworkFileFetcher fetcher;
    try {
        runTask(fetcher.fetch(QUrl("http://127.0.0.1:1/config.json"), folder.filePath("out"), {}, {}));
        FAIL() << "plain http accepted";
    } catch (const CorvaneError& error) {
        EXPECT_EQ(error.reason(), "refused http address for config.json");
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("out")));
}

TEST(FileDigest, HashesInBlocksAndStopsWhenCancelled) {
    QTemporaryDir folder;
    const QByteArray data = bytes((3 << 20) + 5, 7); // several 1 MiB blocks and a short one
    QFile file(folder.filePath("data"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();

    EXPECT_EQ(FileDigest::sha256Hex(file.fileName()), sha256(data));
    QFile abc(folder.filePath("abc"));
    ASSERT_TRUE(abc.open(QIODevice::WriteOnly));
    abc.write("abc");
    abc.close();
    EXPECT_EQ(FileDigest::sha256Hex(abc.fileName()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    std::stop_source cancel;
    cancel.request_stop();
    EXPECT_THROW(FileDigest::sha256Hex(file.fileName(), cancel.get_token()), Cancelled);
    EXPECT_THROW(FileDigest::sha256Hex(folder.filePath("missing")), CorvaneError);
}

} // namespace
