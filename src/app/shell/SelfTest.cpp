/*
 * Runs two command-line tools over the same kind of live environment. The self-test gathers its
 * facts once, then derives both the printed report and the exit status from them without looking
 * at the system again. The correction sends one text through the engine, asks for the explanations
 * of that result, and prints each stage with its duration. Its core is a coroutine that gets its
 * printing and its clock from the caller; a blocking wrapper supplies both and runs the event loop
 * until the status is known.
 */
#include "shell/SelfTest.h"

#include "access/AccessibilityPermission.h"
#include "inference/RuntimeDiagnostics.h"
#include "kit/app/CorvaneError.h"
#include "kit/app/CorvanePaths.h"
#include "kit/engine/WritingAssistant.h"
#include "kit/models/Percent.h"
#include "kit/settings/JsonSettingsStore.h"
#include "language/Cld2LanguageDetector.h"
#include "shell/AppEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTimer>
#include <cstdio>

namespace corvane::SelfTest {

namespace {

QString installState(const ModelInstallState& state) {
    switch (state.kind) {
    case ModelInstallState::Kind::ready:
        return QStringLiteral("ready");
    case ModelInstallState::Kind::notInstalled:
        return QStringLiteral("not installed");
    case ModelInstallState::Kind::downloading:
        return QStringLiteral("downloading %1 %").arg(Percent::whole(state.fraction));
    }
    // Only a value outside the three kinds gets here; the switch has no default.
    return {};
}

// The quotes make an empty or blank label visible; an empty list gives [].
QString quotedList(const QStringList& labels) {
    QStringList quoted;
    for (const QString& label : labels)
        quoted.append(QLatin1Char('"') + label + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Flushed at each call, so that a line shows up before the next slow stage even when the output
// goes to a pipe.
void writeOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// The reason of the four failures that carry one, else the French message; other exceptions their text.
QString failureText(std::exception_ptr error) {
    // An exception pointer does not tell its type, so it is thrown again here and sorted by the
    // handlers.
    try {
        std::rethrow_exception(error);
    } catch (const CorvaneError& e) {
        return e.reason().value_or(e.userMessage());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Uses the paths and the settings file of the real application, so both tools report on the user's
// own installation. No bus name is claimed on this road, so a running Corvane does not turn them
// away.
std::unique_ptr<AppEnvironment> liveEnvironment() {
    const auto environment = QProcessEnvironment::systemEnvironment();
    const CorvanePaths paths = CorvanePaths::live(environment);
    auto store = std::make_shared<JsonSettingsStore>(JsonSettingsStore::defaultFilePath());
    return std::make_unique<AppEnvironment>(paths, store,
                                            AppEnvironment::Parts::live(environment, paths, false));
}

} // namespace

Facts facts(const AppEnvironment& environment) {
    Facts facts;
    facts.isStoragePersistent = environment.isStoragePersistent;
    facts.databasePath = environment.paths.database();
    facts.modelID = environment.catalog->model().id;
    facts.modelState = environment.catalog->state();
    facts.isAccessibilityGranted = AccessibilityPermission::isGranted();
    facts.layerParametersAreVisible = RuntimeDiagnostics::layerParametersAreVisible();
    // The labels only help to explain a failed check, and the report prints them in that case
    // alone.
    if (!facts.layerParametersAreVisible)
        facts.reflectedLabels = RuntimeDiagnostics::reflectedLabels();
    facts.updates = environment.updater->configuration();
    return facts;
}

// Depends on the given facts alone, so the same facts give the same text. The labels are padded to
// line up their colons.
QString report(const Facts& facts) {
    QStringList lines;
    lines << QStringLiteral("Corvane self-test");
    lines << QStringLiteral("  storage      : ") + (facts.isStoragePersistent
                                                        ? QStringLiteral("SQLite at ") + facts.databasePath
                                                        : QStringLiteral("IN MEMORY (database unavailable)"));
    lines << QStringLiteral("  model        : ") + facts.modelID + QStringLiteral(" — ") +
                 installState(facts.modelState);
    lines << QStringLiteral("  accessibility: ") +
                 (facts.isAccessibilityGranted ? QStringLiteral("granted")
                                               : QStringLiteral("NOT granted yet (asked on first use)"));
    lines << QStringLiteral("  runtime      : ") +
                 (facts.layerParametersAreVisible
                      ? QStringLiteral("layer parameters visible")
                      : QStringLiteral("LAYER PARAMETERS INVISIBLE — reflection names stripped? labels: ") +
                            quotedList(facts.reflectedLabels));
    lines << QStringLiteral("  updates      : ") + facts.updates.summary();
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A missing model or a permission not yet granted does not fail the test, so a fresh installation
// can still return 0. Storage in memory, invisible layer parameters or a broken update
// configuration each give 1.
int exitStatus(const Facts& facts) {
    return facts.isStoragePersistent && facts.layerParametersAreVisible && !facts.updates.isBroken() ? 0 : 1;
}

int run() {
    const auto environment = liveEnvironment();
    const Facts found = facts(*environment);
    writeOut(report(found));
    return exitStatus(found);
}

// The parameters are taken by value because they have to live in the coroutine across its waits,
// after the caller's expression is gone. A failure ends in a printed line and status 1.
QCoro::Task<int> correct(std::shared_ptr<WritingAssisting> assistant, QString modelID, QString text,
                         AssistContext context, Print print, Stopwatch stopwatch) {
    print(QStringLiteral("model      : ") + modelID);
    std::exception_ptr failure;
    try {
        double started = stopwatch();
        const CorrectionResult result = co_await assistant->correct(text, context, {});
        // Durations are differences of two readings: started at 0.5 and read at 3.8, it prints 3.3
        // s.
        print(QString::asprintf("corrected  : %s  (%.1f s, model load included)",
                                qUtf8Printable(result.corrected), stopwatch() - started));
        // The 100 is fixed text: only the score before the correction is taken from the result.
        print(QStringLiteral("score      : %1 → 100").arg(result.scoreBefore));

        // Read again, so the explanation's time does not include the correction or the model load
        // before it.
        started = stopwatch();
        const QList<Explanation> explanations = co_await assistant->explain(result, context, {});
        print(QString::asprintf("explained  : %d mistake(s)  (%.1f s)", static_cast<int>(explanations.size()),
                                stopwatch() - started));
        for (const Explanation& e : explanations)
            print(QStringLiteral("  [") + label(e.category) + QStringLiteral("] ") + e.wrong +
                  QStringLiteral(" → ") + e.right + QStringLiteral(" · ") + e.title);
    } catch (...) {
        // Lines already printed stay: when only the explanation fails, the corrected text and its
        // score are still shown above the error.
        failure = std::current_exception();
    }
    if (failure) {
        print(QStringLiteral("✗ ") + failureText(failure));
        co_return 1;
    }
    co_return 0;
}

int correct(const QString& text) {
    // Declared first so that it is destroyed last, after the assistant and the task that use it.
    const auto environment = liveEnvironment();
    // Straight over the engine, without the scheduler, with detection always on.
    auto assistant =
        std::make_shared<WritingAssistant>(environment->engine, std::make_shared<Cld2LanguageDetector>());
    QElapsedTimer clock;
    clock.start();
    // Counts as a failure until the task has delivered its own status, should the loop end
    // earlier.
    int status = 1;
    // Captures the locals by reference, which holds because this function stays in exec below
    // until the task has set the status and asked for the exit.
    auto run = [&]() -> QCoro::Task<> {
        status = co_await correct(
            assistant, environment->engine->modelID(), text, environment->settings->assistContext(),
            [](const QString& line) { writeOut(line + QLatin1Char('\n')); },
            [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e9; });
        QCoreApplication::exit(status);
    };
    // Started from the running loop: a task that finished before exec would call exit too early,
    // where it has no effect, and the loop would never end.
    QTimer::singleShot(0, [&] { run(); });
    QCoreApplication::exec();
    return status;
}

} // namespace corvane::SelfTest
