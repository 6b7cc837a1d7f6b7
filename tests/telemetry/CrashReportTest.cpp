#include "LoopbackHttpsServer.h"
#include "telemetry/CrashHandler.h"
#include "telemetry/CrashRecord.h"
#include "telemetry/ElfBuildId.h"
#include "telemetry/PostHogClient.h"
#include "telemetry/PostHogTelemetry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace corvane;
using corvane::testing::LoopbackHttpsServer;

namespace {

// One folder per test process, found again by the re-executed child of a death test through its parent.
QString crashFolder(pid_t owner) {
    return QDir::temp().filePath(QStringLiteral("corvane-crash-test-%1").arg(owner));
}

TEST(CrashRecord, ReadsSignalTimeFramesAndTheFilesTheyFallIn) {
    const QByteArray text = "corvane-crash 1\n"
                            "signal 11\n"
                            "time 1740830400.250\n"
                            "frame 0x401010\n"
                            "frame 0x7f0000001234\n"
                            "maps\n"
                            "00400000-00401000 r--p 00000000 08:01 42 /home/ana/bin/corvane\n"
                            "00401000-00402000 r-xp 00001000 08:01 42 /home/ana/bin/corvane\n"
                            "7f0000000000-7f0000002000 r-xp 00000000 08:01 43 /usr/lib/libc.so.6\n"
                            "7f0000010000-7f0000011000 r-xp 00000000 08:01 44 /usr/lib/libunused.so\n"
                            "7ffc00000000-7ffc00001000 rw-p 00000000 00:00 0 [stack]\n";
    const auto record = CrashRecord::parse(text);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->signal, SIGSEGV);
    EXPECT_EQ(record->time, QDateTime::fromMSecsSinceEpoch(1740830400250, Qt::UTC));
    EXPECT_EQ(record->frames, (QList<quint64>{0x401010, 0x7f0000001234}));

    // Build ids as the files would carry them; the library without one gets no image.
    const auto buildId = [](const QString& path) {
        return path.endsWith("corvane") ? QByteArray::fromHex("609301642b2a8ea02eb566257c2d55bcbd76ebb4")
                                        : QByteArray();
    };
    const QJsonObject properties = record->exceptionProperties(buildId);
    const QJsonObject exception = properties["$exception_list"].toArray()[0].toObject();
    EXPECT_EQ(exception["type"], "SIGSEGV");
    // Generic frames the service's error tracking takes, named by their offset in their file so that the
    // same crash groups across runs.
    const QJsonArray frames = exception["stacktrace"].toObject()["frames"].toArray();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].toObject(), (QJsonObject{{"platform", "custom"},
                                                 {"lang", "native"},
                                                 {"function", "0x1010"},
                                                 {"module", "corvane"},
                                                 {"instruction_addr", "0x401010"},
                                                 {"in_app", true},
                                                 {"resolved", false}}));
    EXPECT_EQ(frames[1].toObject()["function"], "0x1234");
    EXPECT_EQ(frames[1].toObject()["module"], "libc.so.6");
    EXPECT_EQ(frames[1].toObject()["in_app"], false);
    const QJsonArray images = properties["$debug_images"].toArray();
    ASSERT_EQ(images.size(), 1); // only files a frame falls in, with a debug id
    EXPECT_EQ(images[0].toObject()["code_file"], "/home/ana/bin/corvane");
    EXPECT_EQ(images[0].toObject()["image_addr"], "0x400000");
    EXPECT_EQ(images[0].toObject()["debug_id"], "64019360-2a2b-a08e-2eb5-66257c2d55bc");
    EXPECT_EQ(images[0].toObject()["code_id"], "609301642b2a8ea02eb566257c2d55bcbd76ebb4");

    // The file of a run that did not crash is empty; anything foreign is ignored.
    EXPECT_FALSE(CrashRecord::parse(""));
    EXPECT_FALSE(CrashRecord::parse("something else\nsignal 11\n"));
}

TEST(ElfBuildId, ReadsTheBuildIdOfARealFile) {
    // The test program itself, linked with a build id; a file that is not ELF has none.
    const QByteArray id = elfBuildId(QCoreApplication::applicationFilePath());
    EXPECT_GE(id.size(), 16);
    EXPECT_TRUE(elfBuildId(QStringLiteral(CORVANE_TEST_DATA "/loopback-cert.pem")).isEmpty());
    EXPECT_TRUE(elfBuildId(QStringLiteral("/nonexistent")).isEmpty());
}

TEST(CrashHandlerDeathTest, CrashWritesARecordAndTheNextLaunchReportsItScrubbed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString folder = crashFolder(::getpid());
    QDir(folder).removeRecursively();
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    // The "earlier run": a process that crashes with the handler installed.
    EXPECT_EXIT(
        {
            CrashHandler::install(crashFolder(::getppid()));
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "");

    const QStringList files = QDir(folder).entryList({"*.crash"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(folder).filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto record = CrashRecord::parse(file.readAll());
    file.close();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->signal, SIGABRT);
    EXPECT_GE(record->time, before);
    EXPECT_FALSE(record->frames.isEmpty());

    // The "next launch", with crash reports shared since before the crash.
    LoopbackHttpsServer server;
    QTemporaryDir data;
    auto journal = std::make_shared<TelemetryJournal>(data.filePath("journal.json"));
    auto client = std::make_shared<PostHogClient>(folder);
    PostHogTelemetry telemetry(TelemetryConfiguration::make("phc_test", server.url().toString()), journal,
                               TelemetrySource::liveTest, client);
    telemetry.apply({true, false, before});
    ASSERT_TRUE(server.waitForRequests(1));

    const QJsonObject sent = server.requests()[0].body;
    EXPECT_EQ(sent["event"], "$exception");
    const QJsonObject properties = sent["properties"].toObject();
    const QJsonObject exception = properties["$exception_list"].toArray()[0].toObject();
    EXPECT_EQ(exception["type"], "SIGABRT");
    EXPECT_FALSE(exception.contains("value")); // no message text
    const QJsonArray images = properties["$debug_images"].toArray();
    EXPECT_FALSE(images.isEmpty());
    for (const QJsonValue& image : images) {
        EXPECT_FALSE(image.toObject()["code_file"].toString().contains('/'));
        EXPECT_EQ(image.toObject()["debug_id"].toString().size(), 36); // read from the file itself
    }
    // Listed once the service took it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal->entries().size() == 1; }));
    EXPECT_EQ(journal->entries()[0].title(), "Rapport de crash");
    EXPECT_TRUE(journal->entries()[0].details.isEmpty());

    // Reported once: only this process's own (empty) record is left.
    EXPECT_EQ(QDir(folder).entryList({"*.crash"}, QDir::Files),
              QStringList{QFileInfo(CrashHandler::ownRecordPath()).fileName()});
    EXPECT_TRUE(CrashHandler::isInstalled());
    QDir(folder).removeRecursively();
}

} // namespace

namespace {

// A "first instance": a separate process with the crash handler installed, which crashes when told to.
struct RunningInstance {
    QProcess process;

    explicit RunningInstance(const QString& folder) {
        process.start(QStringLiteral(CORVANE_CRASHING_INSTANCE), {folder});
    }
    bool waitInstalled() {
        return process.waitForReadyRead(10'000) && process.readLine().trimmed() == "ready";
    }
    int crash() {
        process.write("crash\n");
        process.waitForFinished(10'000);
        return process.exitStatus() == QProcess::CrashExit ? process.exitCode() : 0;
    }
};

} // namespace

TEST(CrashHandler, ARunningInstancesRecordSurvivesAnotherInstancesStart) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("crashes");
    RunningInstance first(folder);
    ASSERT_TRUE(first.waitInstalled());
    const QStringList live = QDir(folder).entryList({"*.crash"}, QDir::Files);
    ASSERT_EQ(live.size(), 1);

    // A second instance starts with crash reports on while the first still runs; its first event goes out
    // after it has looked for crash records.
    const TelemetryConsent shared{true, true, {}};
    const TelemetryEvent started =
        TelemetryEvent::assistStarted(WritingMode::correct, TelemetryEvent::Entry::shortcut);
    {
        LoopbackHttpsServer server;
        auto journal = std::make_shared<TelemetryJournal>(dir.filePath("journal.json"));
        PostHogTelemetry second(TelemetryConfiguration::make("phc_test", server.url().toString()), journal,
                                TelemetrySource::liveTest, std::make_shared<PostHogClient>(folder));
        second.apply(shared);
        second.record(started);
        ASSERT_TRUE(server.waitForRequests(1));
        EXPECT_EQ(server.requests()[0].body["event"], "assist_started");
    }
    EXPECT_TRUE(QDir(folder).entryList({"*.crash"}, QDir::Files).contains(live[0]));

    // The first instance crashes later: its record is there for the next launch, which reports it.
    EXPECT_EQ(first.crash(), SIGABRT);
    LoopbackHttpsServer server;
    auto journal = std::make_shared<TelemetryJournal>(dir.filePath("journal-next.json"));
    PostHogTelemetry next(TelemetryConfiguration::make("phc_test", server.url().toString()), journal,
                          TelemetrySource::liveTest, std::make_shared<PostHogClient>(folder));
    next.apply(shared);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests()[0].body["event"], "$exception");
    EXPECT_FALSE(QDir(folder).entryList({"*.crash"}, QDir::Files).contains(live[0]));
}
