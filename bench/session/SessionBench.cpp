// The GUI-thread time the assist session spends per streamed draft of a 4000-character correction. Goal:
// under 4 ms, a quarter of a 60 Hz frame.
//
// SessionResultArrival times the session's share of the frame in which a 4000-character correction arrives
// (shown as a review of its changes) and the values the panel then reads, XP to earn included. Every
// iteration corrects another text, so no comparison is left from an earlier one; the correction itself is
// built beforehand, as the engine builds it off the GUI thread. Goal: a small fraction of a millisecond.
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

// Answers with the correction prepared for the current iteration.
class PreparedAssistant final : public bench::CorrectingAssistant {
public:
    CorrectionResult result;
    QCoro::Task<CorrectionResult> correct(QString, AssistContext, std::stop_token,
                                          DraftCallback<CorrectionResult>) override {
        co_return CorrectionResult(result); // a copy: a returned member is moved from
    }
};

// The measured part: the result arrives, then the panel's reads. Out of line, so that
// `valgrind --tool=callgrind --toggle-collect='*arriveAndRead*'` counts only this.
[[gnu::noinline]] qint64 arriveAndRead(AssistSession& session) {
    testing::runTask(session.start(WritingMode::correct));
    qint64 read = session.pendingXP().value_or(0) + (session.format() == PanelFormat::long_);
    read += session.review() ? session.review()->items.size() : 0;
    read += session.statusLabel().has_value() + session.recordable().has_value();
    read += session.canReplace() + session.banner().has_value() + session.shownResult().has_value();
    return read;
}

void SessionResultArrival(benchmark::State& state) {
    const auto& [original, corrected] = correctionTexts();
    auto assistant = std::make_shared<PreparedAssistant>();
    bench::CorrectionSessionFixture fixture(assistant);
    AssistSession& session = *fixture.session;
    qint64 iteration = 0;
    qint64 read = 0;
    for (auto _ : state) {
        session.dismiss();
        // Another text each time: the same words, ending with the iteration's number.
        const QString suffix = QStringLiteral(" %1.").arg(++iteration);
        const QString text = original + suffix;
        fixture.selections->onCapture = [text](const InMemorySelectionService::CaptureCall&) {
            return InMemorySelectionService::selection(text);
        };
        assistant->result = CorrectionResult(text, corrected + suffix, Language::english);

        QElapsedTimer clock;
        clock.start();
        read += arriveAndRead(session);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!session.review()) {
            state.SkipWithError("the correction did not show as a review");
            break;
        }
    }
    benchmark::DoNotOptimize(read);
}
BENCHMARK(SessionResultArrival)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
