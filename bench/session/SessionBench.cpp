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
#include "session/CorrectionBenchFixture.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

using namespace corvane;
using corvane::bench::correctionTexts;

namespace {

constexpr int draftCount = 100;

class FixedLanguage final : public LanguageDetecting {
public:
    std::optional<Language> detect(QStringView) const override { return Language::english; }
};

// Hands prepared drafts to the session and times each hand-over; the session publishes on this thread.
class TimedAssistant final : public bench::CorrectingAssistant {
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
};

// The shared session with an observer that reads what the panel reads on every change.
struct Bench : bench::CorrectionSessionFixture {
    int observed = 0;

    explicit Bench(std::shared_ptr<WritingAssisting> assistant)
        : CorrectionSessionFixture(std::move(assistant)) {
        QObject::connect(session.get(), &AssistSession::phaseChanged, [this] {
            const auto shown = session->shownResult();
            observed += int(shown ? shown->outputText().size() : 0) + int(session->statusLabel().has_value());
        });
    }
};

void SessionDraftPublish(benchmark::State& state) {
    const auto& [original, corrected] = correctionTexts();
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
    const auto& [original, corrected] = correctionTexts();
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
