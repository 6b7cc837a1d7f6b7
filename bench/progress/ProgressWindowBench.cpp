// Opening the progress window over a heavy year of history in the SQLite store: from the window's creation
// to its first painted frame, the snapshot loaded on showing as the application does (the window paints once
// before the snapshot arrives and once with it). Goal: under 100 ms.
// The two halves alone: loading the snapshot, and building and painting the window over a loaded model.

#include "HeavyYearHistory.h"
#include "kit/learning/LearningRecorder.h"
#include "kit/learning/ProgressService.h"
#include "kit/progress/ProgressModel.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "progress/ProgressWindowView.h"
#include "storage/SQLiteLearningStore.h"
#include "support/RunTask.h"

#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace corvane;
using corvane::testing::runTask;

namespace {

const Calendar calendar(QTimeZone("Europe/Paris"));
const QDateTime now = QDateTime(QDate(2024, 10, 30), QTime(18, 0), QTimeZone("Europe/Paris")).toUTC();

struct HeavyYear {
    QTemporaryDir folder;
    std::shared_ptr<SQLiteLearningStore> store =
        std::make_shared<SQLiteLearningStore>(folder.path() + QStringLiteral("/corvane.sqlite"));
    AppSettings settings{std::make_shared<InMemorySettingsStore>()};

    HeavyYear() {
        corvane::testing::fillHeavyYear({store.get()}, now);
        settings.setLearnedLanguages({{Language::french, CEFRLevel::b1}});
    }

    std::unique_ptr<ProgressModel> model() {
        return std::make_unique<ProgressModel>(ProgressService(store, calendar, [] { return now; }),
                                               LearningRecorder(store, calendar, [] { return now; }),
                                               &settings, true);
    }
};

HeavyYear& heavyYear() {
    static HeavyYear year;
    return year;
}

QImage paint(QWidget& view) {
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    view.render(&image);
    return image;
}

void OpenProgressWindow(benchmark::State& state) {
    HeavyYear& year = heavyYear();
    for (auto _ : state) {
        const auto model = year.model();
        ProgressWindowView view(*model);
        bool loaded = false;
        QObject::connect(model.get(), &ProgressModel::snapshotChanged, [&] { loaded = true; });
        view.show(); // showing starts the load
        while (!loaded)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        view.repaint(); // the first frame of the loaded snapshot, into the window's own backing store
        if (model->snapshot().sentences == 0)
            state.SkipWithError("the snapshot did not load");
    }
}
BENCHMARK(OpenProgressWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

void LoadSnapshot(benchmark::State& state) {
    HeavyYear& year = heavyYear();
    for (auto _ : state) {
        const auto model = year.model();
        runTask(model->load());
        benchmark::DoNotOptimize(model->snapshot().sentences);
    }
}
BENCHMARK(LoadSnapshot)->Unit(benchmark::kMillisecond)->Iterations(20);

void BuildAndPaintLoaded(benchmark::State& state) {
    HeavyYear& year = heavyYear();
    const auto model = year.model();
    runTask(model->load());
    for (auto _ : state) {
        ProgressWindowView view(*model);
        const QImage frame = paint(view);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BuildAndPaintLoaded)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
