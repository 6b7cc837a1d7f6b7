// Recording one use and computing a progress snapshot over a heavy year of history in the SQLite store:
// 10,000 uses, 20,000 mistakes, 2,000 cards and 10,000 review answers. Both run while the panel is on screen.

#include "support/RunTask.h"

#include "kit/learning/InMemoryLearningStore.h"
#include "kit/learning/LearningRecorder.h"
#include "kit/learning/ProgressService.h"
#include "storage/SQLiteLearningStore.h"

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

// One shared store, filled once: a use or two a day for a year, each with two mistakes, every fifth with a
// card, and review answers in between.
struct HeavyYear {
    QTemporaryDir folder;
    std::shared_ptr<SQLiteLearningStore> store;
    std::shared_ptr<InMemoryLearningStore> memory = std::make_shared<InMemoryLearningStore>();

    HeavyYear() : store(std::make_shared<SQLiteLearningStore>(folder.path() + QStringLiteral("/corvane.sqlite"))) {
        const auto categories = allCases<MistakeCategory>();
        QList<ReviewCard> cards;
        for (int i = 0; i < 10000; ++i) {
            const QDateTime date = now.addSecs(-qint64(i) * 3153); // about 365 days in all
            CompletionRecord c;
            c.id = QUuid::createUuid();
            c.date = date;
            c.mode = i % 5 == 3 ? WritingMode::translate : WritingMode::correct;
            c.language = Language::french;
            if (c.mode == WritingMode::translate)
                c.targetLanguage = Language::english;
            else
                c.scoreBefore = 60 + i % 40;
            c.input = QStringLiteral("Hier, elle est allé au marché avec ses amies pour acheter des légumes.");
            c.output = QStringLiteral("Hier, elle est allée au marché avec ses amies pour acheter des légumes.");
            c.mistakeCount = 2;
            c.xp = 15;
            c.summaryFrom = QStringLiteral("allé");
            c.summaryTo = QStringLiteral("allée");
            QList<MistakeRecord> mistakes;
            for (int k = 0; k < 2; ++k)
                mistakes.append({QUuid::createUuid(), c.id, date, Language::french, categories[(i + k) % categories.size()],
                                 QStringLiteral("allé"), QStringLiteral("allée"), QStringLiteral("Accord"),
                                 QStringLiteral("Le participe s'accorde avec le sujet.")});
            QList<ReviewCard> made;
            if (i % 5 == 0) {
                ReviewCard card;
                card.id = QUuid::createUuid();
                card.createdAt = card.sourceDate = date;
                card.language = Language::french;
                card.sentence = QStringLiteral("Elle est allée au marché numéro ") + QString::number(i) + QLatin1Char('.');
                card.answer = QStringLiteral("allée");
                card.options = {QStringLiteral("allé"), QStringLiteral("allée"), QStringLiteral("allés")};
                card.explanation = QStringLiteral("Accord du participe");
                card.rationales = {{QStringLiteral("allé"), QStringLiteral("Le participe s'accorde.")}};
                card.box = 1 + i % 6;
                card.dueDate = date.addDays(1 + i % 30);
                made.append(card);
                cards.append(card);
            }
            runTask(store->save(c, mistakes, made));
            runTask(memory->save(c, mistakes, made));
        }
        for (int i = 0; i < 10000; ++i) {
            const ReviewCard& card = cards[i % cards.size()];
            const ReviewLog log{QUuid::createUuid(), card.id, now.addSecs(-qint64(i) * 3150 - 60), i % 3 != 0,
                                i % 3 != 0 ? 5 : 0};
            runTask(store->save(card, log));
            runTask(memory->save(card, log));
        }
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
        benchmark::DoNotOptimize(runTask(service.snapshot(ProgressPeriod::month, preferences,
                                                          {{Language::french, CEFRLevel::b1}})));
}

// The same computation over the in-memory store: the share of the figures that is not the database.
void snapshotInMemory(benchmark::State& state) {
    const ProgressService service(heavyYear().memory, calendar, [] { return now; });
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(service.snapshot(ProgressPeriod::month, preferences,
                                                          {{Language::french, CEFRLevel::b1}})));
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
