#include "snapshot/SnapshotFixtures.h"

#include "kit/demo/DemoData.h"
#include "kit/settings/InMemorySettingsStore.h"

namespace corvane {

QCoro::Task<std::unique_ptr<SnapshotFixtures>> SnapshotFixtures::make(QDateTime now) {
    auto fixtures = std::make_unique<SnapshotFixtures>();
    fixtures->now = now;
    fixtures->store = std::make_shared<InMemoryLearningStore>();
    co_await DemoData::seed(*fixtures->store, now);
    const Clock clock = [now] { return now; };
    fixtures->settings = std::make_unique<AppSettings>(std::make_shared<InMemorySettingsStore>(), clock);
    fixtures->progress = std::make_unique<ProgressModel>(
        ProgressService(fixtures->store, fixtures->calendar, clock),
        LearningRecorder(fixtures->store, fixtures->calendar, clock), fixtures->settings.get(), true);
    co_await fixtures->progress->load();
    co_return fixtures;
}

} // namespace corvane
