#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <csignal>

namespace {

// Resident memory of a process in MB, from /proc.
double residentMB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// A returning user without a model: the welcome was seen, so no onboarding and no download start.
void prepareHome(const QTemporaryDir& home) {
    QDir().mkpath(home.filePath(QStringLiteral("config/Corvane")));
    QFile settings(home.filePath(QStringLiteral("config/Corvane/settings.json")));
    settings.open(QIODevice::WriteOnly);
    settings.write(R"({"hasSeenWelcome": true})");
}

// From process start to the end of the launch sequence ("Corvane launched": environment built, entry
// points bound, status item shown), then the resident memory after a second of idling.
void BM_StartToReady(benchmark::State& state) {
    QTemporaryDir home;
    prepareHome(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    double rss = 0;
    for (auto _ : state) {
        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        app.start(QStringLiteral(CORVANE_EXECUTABLE), {});
        QByteArray output;
        while (!output.contains("Corvane launched") && app.waitForReadyRead(10000))
            output += app.readAll();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (!output.contains("Corvane launched")) {
            state.SkipWithError("the application did not report its launch");
            app.kill();
            app.waitForFinished();
            break;
        }
        state.SetIterationTime(seconds);
        QThread::sleep(1);
        rss = residentMB(app.processId());
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        app.waitForFinished(5000);
    }
    state.counters["idle_rss_MB"] = rss;
}
BENCHMARK(BM_StartToReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
