// The GUI-thread time the assist session spends per streamed draft of a 4000-character correction. Goal:
// under 4 ms, a quarter of a 60 Hz frame.
//
// SessionDraftPublish times what the session itself does with each draft (delivery, the equality check of
// the phase, the change signal and an observer reading the shown result and the status line, as the panel
// does). SessionStreamedRun runs the whole request with the scripted engine behind the real assistant and
// scheduler, all on one thread: its time per draft also holds the engine's and the reply parser's share,
// which the live engine does off the GUI thread.
#include "kit/engine/ScriptedEngine.h"
#include "kit/engine/WritingAssistant.h"
#include "kit/learning/InMemoryLearningStore.h"
#include "kit/session/AssistSession.h"
#include "kit/session/InMemorySelectionService.h"
#include "kit/session/ManualSessionTimer.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "kit/telemetry/TelemetryReporting.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

constexpr int draftCount = 100;

// About 4000 characters of text with a mistake every ten words, and its correction.
const std::pair<QString, QString>& texts() {
    static const std::pair<QString, QString> pair = [] {
        static const char* words[] = {"the",     "house",   "was",       "quiet", "when",
                                      "we",      "arrived", "after",     "a",     "long",
                                      "journey", "through", "mountains", "and",   "rain"};
        QStringList original, corrected;
        int length = 0;
        for (int i = 0;; ++i) {
            const QString word = QString::fromLatin1(words[i % std::size(words)]);
            const QString wrong = i % 10 == 5 ? word + QStringLiteral("x") : word;
            if (length + wrong.size() + 1 > 4000)
                break;
            length += int(wrong.size()) + 1;
            original << wrong;
            corrected << word;
        }
        return std::pair(original.join(u' '), corrected.join(u' '));
    }();
    return pair;
}

class FixedLanguage final : public LanguageDetecting {
public:
    std::optional<Language> detect(QStringView) const override { return Language::english; }
};

// Hands prepared drafts to the session and times each hand-over; the session publishes on this thread.
class TimedAssistant final : public WritingAssisting {
public:
    QList<CorrectionResult> drafts;
    CorrectionResult final;
    qint64 nanoseconds = 0;

    QCoro::Task<CorrectionResult> correct(QString, AssistContext, std::stop_token,
                                          DraftCallback<CorrectionResult> onDraft) override {
        for (const CorrectionResult& draft : drafts) {
            QElapsedTimer clock;
            clock.start();
            co_await onDraft(draft);
            nanoseconds += clock.nsecsElapsed();
        }
        co_return final;
    }
    QCoro::Task<QList<Explanation>> explain(CorrectionResult, AssistContext, std::stop_token) override {
        co_return {};
    }
    QCoro::Task<TranslationResult> translate(QString, std::optional<Language>, Language, Tone, AssistContext,
                                             std::stop_token, DraftCallback<TranslationResult>) override {
        throw CorvaneError::generationFailed(QStringLiteral("not used"));
    }
    QCoro::Task<RephraseResult> rephrase(QString, RephraseStyle, AssistContext, std::stop_token,
                                         DraftCallback<RephraseResult>) override {
        throw CorvaneError::generationFailed(QStringLiteral("not used"));
    }
    QCoro::Task<QList<LearningNote>> notes(TranslationResult, AssistContext, std::stop_token) override {
        co_return {};
    }
    QCoro::Task<QList<LearningNote>> notes(RephraseResult, AssistContext, std::stop_token) override {
        co_return {};
    }
};

struct Bench {
    std::shared_ptr<InMemorySelectionService> selections = std::make_shared<InMemorySelectionService>();
    std::shared_ptr<InMemoryLearningStore> store = std::make_shared<InMemoryLearningStore>();
    AppSettings settings{std::make_shared<InMemorySettingsStore>()};
    std::unique_ptr<AssistSession> session;
    int observed = 0;

    explicit Bench(std::shared_ptr<WritingAssisting> assistant) {
        settings.setExplainsCorrections(false);
        const QString original = texts().first;
        selections->onCapture = [original](const InMemorySelectionService::CaptureCall&) {
            return InMemorySelectionService::selection(original);
        };
        session = std::make_unique<AssistSession>(
            std::move(assistant), selections, LearningRecorder(store, Calendar(QTimeZone::utc())),
            ProgressService(store, Calendar(QTimeZone::utc())), &settings,
            std::make_shared<ManualSessionTimer>(), std::make_shared<NoTelemetry>());
        // What the panel reads on every change.
        QObject::connect(session.get(), &AssistSession::phaseChanged, [this] {
            const auto shown = session->shownResult();
            observed += int(shown ? shown->outputText().size() : 0) + int(session->statusLabel().has_value());
        });
    }
};

void SessionDraftPublish(benchmark::State& state) {
    const auto& [original, corrected] = texts();
    auto assistant = std::make_shared<TimedAssistant>();
    for (int i = 1; i <= draftCount; ++i)
        assistant->drafts.append(CorrectionResult::draft(
            original, corrected.left(corrected.size() * i / draftCount), Language::english));
    assistant->final = CorrectionResult(original, corrected, Language::english);
    Bench bench(assistant);
    for (auto _ : state) {
        assistant->nanoseconds = 0;
        testing::runTask(bench.session->start(WritingMode::correct));
        state.SetIterationTime(double(assistant->nanoseconds) / draftCount / 1e9);
    }
    benchmark::DoNotOptimize(bench.observed);
}
BENCHMARK(SessionDraftPublish)->UseManualTime()->Unit(benchmark::kMicrosecond);

void SessionStreamedRun(benchmark::State& state) {
    const auto& [original, corrected] = texts();
    const QString reply = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"corrected", corrected}}).toJson(QJsonDocument::Compact));
    QStringList partials;
    for (int i = 1; i <= draftCount; ++i)
        partials << reply.left(reply.size() * i / (draftCount + 1));
    auto engine = std::make_shared<ScriptedEngine>();
    Bench bench(WritingAssistant::prioritizing(engine, std::make_shared<FixedLanguage>()));
    for (auto _ : state) {
        engine->add(ScriptedReply::streamed(partials, reply));
        QElapsedTimer clock;
        clock.start();
        testing::runTask(bench.session->start(WritingMode::correct));
        state.SetIterationTime(double(clock.nsecsElapsed()) / draftCount / 1e9);
    }
    benchmark::DoNotOptimize(bench.observed);
}
BENCHMARK(SessionStreamedRun)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
