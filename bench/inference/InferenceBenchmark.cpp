// Time to first token of a correction on a random-weight model with E4B's real shapes: a request that reads
// its whole prompt, the first interactive request of a system prompt (which also stores its prefix), an
// interactive request that starts from the stored prefix, and the first request after a launch with and
// without the preload's stored prefix.
//
// The model (about 4.2 GB) is the one the runtime's benchmark writes once into $CORVANE_BENCH_MODEL, by
// default ~/.cache/corvane/bench/e4b-random-4bit; this benchmark only reads it.
#include "inference/CorvaneLmRuntime.h"
#include "inference/CpuTextEngine.h"
#include "kit/engine/PromptBuilder.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace corvane;

std::filesystem::path modelFolder() {
    if (const char* dir = std::getenv("CORVANE_BENCH_MODEL"); dir && *dir) {
        return dir;
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/tmp") / ".cache" / "corvane" / "bench" / "e4b-random-4bit";
}

// One engine for the whole run, loaded before the first measurement.
CpuTextEngine* engine() {
    static std::unique_ptr<CpuTextEngine> instance = [] {
        auto made = std::make_unique<CpuTextEngine>(modelFolder(), QStringLiteral("e4b-bench"),
                                                    std::make_shared<CorvaneLmRuntime>());
        testing::runTask(made->prepare());
        return made;
    }();
    return instance.get();
}

GenerationRequest correctionOf(const QString& text) {
    AssistContext context;
    context.level = CEFRLevel::b1;
    GenerationRequest request = PromptBuilder::correction(text, Language::english, context);
    request.maxTokens = 1; // the first token is the measure
    return request;
}

GenerationRequest correction(int variant) {
    return correctionOf(
        QStringLiteral("Yesterday I have went to the market with my sister and we buyed %1 apples.")
            .arg(variant));
}

void measure(benchmark::State& state, const std::function<GenerationRequest(int)>& requestFor) {
    if (!std::filesystem::exists(modelFolder() / "complete")) {
        state.SkipWithError("no benchmark model: run the runtime's benchmark once to write it");
        return;
    }
    CpuTextEngine* e = engine();
    int iteration = 0;
    GenerationMetrics last;
    for (auto _ : state) {
        const GenerationRequest request = requestFor(iteration++);
        const auto start = std::chrono::steady_clock::now();
        const GenerationOutput output = testing::runTask(e->generate(request, {}));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        last = output.metrics.value_or(GenerationMetrics{});
    }
    state.counters["prompt_tokens"] = double(last.promptTokens);
    state.counters["kept_tokens"] = double(last.reusedPromptTokens);
}

void BM_FirstToken_WholePrompt(benchmark::State& state) {
    measure(state, [](int i) {
        GenerationRequest request = correction(i);
        request.priority = GenerationPriority::background; // never reads or fills the store
        return request;
    });
}

void BM_FirstToken_FirstOfItsSystemPrompt(benchmark::State& state) {
    measure(state, [](int i) {
        GenerationRequest request = correction(i);
        request.system += QStringLiteral(" (%1)").arg(i + 1000); // a system text never seen: reads and stores
        return request;
    });
}

void BM_FirstToken_StoredPrefix(benchmark::State& state) {
    testing::runTask(engine()->generate(correction(-1), {})); // stores the correction prefix
    measure(state, [](int i) { return correction(i); });
}

// The first correction after a launch: a new engine loads the model (its file in the page cache), then,
// with argument 1, stores the correction's system prefix as the preload does, and the first interactive
// request follows. Timed: that request to its first token. Counters: the prompt and kept tokens, and the
// preload's time to store the prefix.
void BM_FirstRequestAfterLaunch(benchmark::State& state) {
    if (!std::filesystem::exists(modelFolder() / "complete")) {
        state.SkipWithError("no benchmark model: run the runtime's benchmark once to write it");
        return;
    }
    const bool preload = state.range(0) != 0;
    GenerationMetrics last;
    double preloadSeconds = 0;
    int iteration = 0;
    for (auto _ : state) {
        CpuTextEngine launched(modelFolder(), QStringLiteral("e4b-bench"),
                               std::make_shared<CorvaneLmRuntime>());
        testing::runTask(launched.prepare());
        if (preload) {
            GenerationRequest prefix = correctionOf(QStringLiteral("~")); // as the preload asks for it
            prefix.priority = GenerationPriority::background;
            const auto start = std::chrono::steady_clock::now();
            testing::runTask(launched.preparePrefix(prefix, {}));
            preloadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const GenerationRequest request = correction(iteration++);
        const auto start = std::chrono::steady_clock::now();
        const GenerationOutput output = testing::runTask(launched.generate(request, {}));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        last = output.metrics.value_or(GenerationMetrics{});
    }
    state.counters["prompt_tokens"] = double(last.promptTokens);
    state.counters["kept_tokens"] = double(last.reusedPromptTokens);
    if (preload)
        state.counters["preload_s"] = preloadSeconds / double(state.iterations());
}

BENCHMARK(BM_FirstToken_WholePrompt)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstToken_FirstOfItsSystemPrompt)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstToken_StoredPrefix)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstRequestAfterLaunch)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
