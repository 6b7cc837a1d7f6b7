// Recording one use and computing a progress snapshot over a heavy year of history in the SQLite store:
// 10,000 uses, 20,000 mistakes, 2,000 cards and 10,000 review answers. Both run while the panel is on screen.

#include "HeavyYearHistory.h"
#include "kit/learning/InMemoryLearningStore.h"
#include "kit/learning/LearningRecorder.h"
#include "kit/learning/ProgressService.h"
#include "storage/SQLiteLearningStore.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace corvane;
using corvane::testing::runTask;

namespace {

const Calendar calendar(QTimeZone("Europe/Paris"));
const QDateTime now = QDateTime(QDate(2024, 10, 30), QTime(18, 0), QTimeZone("Europe/Paris")).toUTC();
const LearningPreferences preferences{5, true, false, true};

Explanation explanation(MistakeCategory category) {
    Explanation e;
    e.category = category;
    e.title = QStringLiteral("Accord du participe");
    e.detail = QStringLiteral("Le participe passé employé avec être s'accorde avec le sujet.");
    e.wrong = QStringLiteral("allé");
    e.right = QStringLiteral("allée");
    e.distractors = {QStringLiteral("allés")};
    return e;
}

// One shared store, filled once, and the same history in memory.
struct HeavyYear {
    QTemporaryDir folder;
    std::shared_ptr<SQLiteLearningStore> store;
    std::shared_ptr<InMemoryLearningStore> memory = std::make_shared<InMemoryLearningStore>();

    HeavyYear()
        : store(std::make_shared<SQLiteLearningStore>(folder.path() + QStringLiteral("/corvane.sqlite"))) {
        corvane::testing::fillHeavyYear({store.get(), memory.get()}, now);
    }
};

HeavyYear& heavyYear() {
    static HeavyYear year;
    return year;
}

void recordOneUse(benchmark::State& state) {
    HeavyYear& year = heavyYear();
    const LearningRecorder recorder(year.store, calendar, [] { return now; });
    const AssistResult result{CorrectionResult(QStringLiteral("Elle est allé au marché."),
                                               QStringLiteral("Elle est allée au marché."), Language::french,
                                               {explanation(MistakeCategory::agreement)})};
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(recorder.record(result, false, preferences)));
}

void snapshot(benchmark::State& state) {
    HeavyYear& year = heavyYear();
    const ProgressService service(year.store, calendar, [] { return now; });
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(
            service.snapshot(ProgressPeriod::month, preferences, {{Language::french, CEFRLevel::b1}})));
}

// The same computation over the in-memory store: the share of the figures that is not the database.
void snapshotInMemory(benchmark::State& state) {
    const ProgressService service(heavyYear().memory, calendar, [] { return now; });
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(
            service.snapshot(ProgressPeriod::month, preferences, {{Language::french, CEFRLevel::b1}})));
}

// The four reads of a snapshot alone, once the history is in the store's memory.
void readWholeHistory(benchmark::State& state) {
    LearningStore& store = *heavyYear().store;
    for (auto _ : state) {
        benchmark::DoNotOptimize(runTask(store.completions(std::nullopt, std::nullopt)));
        benchmark::DoNotOptimize(runTask(store.reviewLogs(std::nullopt, std::nullopt)));
        benchmark::DoNotOptimize(runTask(store.mistakes(std::nullopt, std::nullopt)));
        benchmark::DoNotOptimize(runTask(store.cards()));
    }
}

// Opening the file and reading the whole history into the store's memory, as at launch.
void openAndLoadHistory(benchmark::State& state) {
    const QString path = heavyYear().folder.path() + QStringLiteral("/corvane.sqlite");
    for (auto _ : state) {
        SQLiteLearningStore store(path);
        benchmark::DoNotOptimize(runTask(store.completions(std::nullopt, std::nullopt)));
        benchmark::DoNotOptimize(runTask(store.reviewLogs(std::nullopt, std::nullopt)));
        benchmark::DoNotOptimize(runTask(store.mistakes(std::nullopt, std::nullopt)));
        benchmark::DoNotOptimize(runTask(store.cards()));
    }
}

} // namespace

BENCHMARK(openAndLoadHistory)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(snapshotInMemory)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(readWholeHistory)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(recordOneUse)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(snapshot)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
