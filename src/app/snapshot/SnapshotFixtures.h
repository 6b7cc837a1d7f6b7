#pragma once

#include "kit/demo/DemoAssistant.h"
#include "kit/demo/InertSelectionService.h"
#include "kit/learning/Calendar.h"
#include "kit/learning/InMemoryLearningStore.h"
#include "kit/learning/LearningRecorder.h"
#include "kit/learning/ProgressService.h"
#include "kit/progress/ProgressModel.h"
#include "kit/session/AssistSession.h"
#include "kit/settings/AppSettings.h"

#include <QCoroTask>
#include <memory>
#include <vector>

namespace corvane {

// What every snapshot state is built from: settings and learning history in memory only (the history
// seeded with the demo data), a clock fixed at `instant()` and a progress model loaded from that
// history; and the demo sessions of the panel states, each held at the moment its picture shows. Nothing
// reads or writes the person's own data. GUI thread only; lives for the whole run.
class SnapshotFixtures {
public:
    // How many turns of the event loop a session may take to reach its moment before it is shown as it is.
    static constexpr int maxYields = 10'000;

    const QDateTime now;
    const Calendar calendar = Calendar::current();
    const std::shared_ptr<InMemoryLearningStore> store = std::make_shared<InMemoryLearningStore>();
    const Clock clock;
    const std::unique_ptr<AppSettings> settings;
    const LearningRecorder recorder;
    const ProgressService service;
    const std::unique_ptr<ProgressModel> progress;

    // The run's instant: the same on every run, so that the same run gives the same bytes. The demo history
    // is seeded minutes before it, so an instant taken from the real clock would move seeded uses to the
    // day before at some hours of the day and change the heat map between two runs. It is local time, at
    // an hour late enough for no seeded use to leave its day, in a summer free of daylight-saving changes
    // over the seeded weeks: the pictures are the same in every time zone.
    static QDateTime instant();
    // Seeds the store and loads the progress; a seeding failure is thrown.
    static QCoro::Task<std::unique_ptr<SnapshotFixtures>> make(QDateTime now);
    ~SnapshotFixtures();

    // A real session over the demo assistant and an inert selection of `selection`'s kind, started on
    // `text`, returned once its run has reached `upTo` (done: the result and its second pass are complete).
    // Sets the shared settings' challenge mode first (always with `challenge`, else never). A run that
    // never gets there is logged once and returned as it is. The session lives as long as the fixtures.
    QCoro::Task<AssistSession*> session(WritingMode mode, QString text, bool challenge,
                                        DemoAssistant::Moment upTo, InertSelectionService::Kind selection);
    // Whether the session's run has reached the moment.
    static bool reached(DemoAssistant::Moment moment, const AssistSession& session);

    // Dismisses every session and waits until the runs held at read or half-written have ended.
    QCoro::Task<> close();

private:
    explicit SnapshotFixtures(QDateTime now);

    std::vector<std::unique_ptr<AssistSession>> m_sessions;
    std::vector<QCoro::Task<>> m_runs; // runs held at read or half-written
};

} // namespace corvane
