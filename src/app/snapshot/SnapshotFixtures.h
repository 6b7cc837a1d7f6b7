#pragma once

#include "kit/learning/Calendar.h"
#include "kit/learning/InMemoryLearningStore.h"
#include "kit/progress/ProgressModel.h"
#include "kit/settings/AppSettings.h"

#include <QCoroTask>
#include <memory>

namespace corvane {

// What every snapshot state is built from: settings and learning history in memory only (the history
// seeded with the demo data), a clock fixed at the run's start and a progress model loaded from that
// history. Nothing reads or writes the person's own data. GUI thread only; lives for the whole run.
struct SnapshotFixtures {
    QDateTime now;
    Calendar calendar = Calendar::current();
    std::shared_ptr<InMemoryLearningStore> store;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProgressModel> progress;

    // Seeds the store and loads the progress; a seeding failure is thrown.
    static QCoro::Task<std::unique_ptr<SnapshotFixtures>> make(QDateTime now);
};

} // namespace corvane
