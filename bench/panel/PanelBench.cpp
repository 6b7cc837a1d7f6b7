// From the assist session publishing the result of a 4000-character correction to the panel's frame
// painted: the coalesced change signal, the root view choosing and updating the result panel (card,
// correction body with its diff, footer), and one paint of the whole panel at pixel ratio 2. Goal: under
// 8 ms, half a 60 Hz frame. Run offscreen (QT_QPA_PLATFORM=offscreen).
#include "kit/engine/WritingAssisting.h"
#include "kit/learning/InMemoryLearningStore.h"
#include "kit/session/AssistSession.h"
#include "kit/session/InMemorySelectionService.h"
#include "kit/session/ManualSessionTimer.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "kit/telemetry/TelemetryReporting.h"
#include "panel/PanelRootView.h"
#include "panel/PanelViewport.h"
#include "support/RunTask.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

// About 4000 characters with a mistake every ten words, and its correction.
std::pair<QString, QString> texts() {
    static const char* words[] = {"the", "house", "was", "quiet", "when", "we", "arrived", "after",
                                  "a", "long", "journey", "through", "mountains", "and", "rain"};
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
    return {original.join(u' '), corrected.join(u' ')};
}

// Answers every correction at once with the prepared result.
class InstantAssistant final : public WritingAssisting {
public:
    CorrectionResult result;
    QCoro::Task<CorrectionResult> correct(QString, AssistContext, std::stop_token,
                                          DraftCallback<CorrectionResult>) override {
        co_return result;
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

void PanelResultFrame(benchmark::State& state) {
    const auto [original, corrected] = texts();
    auto assistant = std::make_shared<InstantAssistant>();
    assistant->result = CorrectionResult(original, corrected, Language::english);
    auto selections = std::make_shared<InMemorySelectionService>();
    selections->onCapture = [original](const InMemorySelectionService::CaptureCall&) {
        return InMemorySelectionService::selection(original);
    };
    auto store = std::make_shared<InMemoryLearningStore>();
    AppSettings settings{std::make_shared<InMemorySettingsStore>()};
    settings.setExplainsCorrections(false);
    auto timer = std::make_shared<ManualSessionTimer>();
    AssistSession session(assistant, selections, LearningRecorder(store, Calendar(QTimeZone::utc())),
                          ProgressService(store, Calendar(QTimeZone::utc())), &settings, timer,
                          std::make_shared<NoTelemetry>());
    PanelViewport viewport;
    PanelRootView root(session, settings, viewport, timer, PanelActions{});
    QImage frame(QSize(1300, 900) * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);

    for (auto _ : state) {
        session.dismiss();
        testing::settle();
        QElapsedTimer clock;
        clock.start();
        testing::runTask(session.start(WritingMode::correct));
        testing::settle(4); // the coalesced change reaches the root view, which rebuilds
        frame.fill(Qt::transparent);
        root.render(&frame, {}, {}, QWidget::DrawChildren);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(frame.bits());
    }
    state.counters["height"] = root.height();
}
BENCHMARK(PanelResultFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
