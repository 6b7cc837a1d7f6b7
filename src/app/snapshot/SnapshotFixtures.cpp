/*
 * Builds an in-memory world with a fixed clock and runs demo sessions inside it up to a chosen
 * moment. The factory seeds the store and then loads the progress model; session() then either
 * awaits a run to its end or parks its task and polls until the moment is reached. Parked runs
 * stay suspended beside their sessions, so close() has to be awaited once the pictures are taken.
 */
#include "snapshot/SnapshotFixtures.h"

#include "kit/app/Log.h"
#include "kit/demo/DemoData.h"
#include "kit/demo/InertTimer.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "kit/telemetry/TelemetryReporting.h"

#include <qcoro/qcorotimer.h>

namespace corvane {

namespace {

constexpr quint32 challengeSeed = 24;

} // namespace

// The members are initialised in the header's order, each from earlier ones: the clock needs the
// instant, the settings need the clock, and the progress model needs the service, recorder and
// settings. The clock captures its own copy of the instant and does not refer back to this object.
SnapshotFixtures::SnapshotFixtures(QDateTime fixed)
    : now(std::move(fixed)), clock([now = this->now] { return now; }),
      settings(std::make_unique<AppSettings>(std::make_shared<InMemorySettingsStore>(), clock)),
      recorder(store, calendar, clock), service(store, calendar, clock),
      progress(std::make_unique<ProgressModel>(service, recorder, settings.get(), true)) {}

SnapshotFixtures::~SnapshotFixtures() = default;

QDateTime SnapshotFixtures::instant() {
    return QDateTime(QDate(2026, 8, 19), QTime(15, 0));
}

QCoro::Task<std::unique_ptr<SnapshotFixtures>> SnapshotFixtures::make(QDateTime now) {
    std::unique_ptr<SnapshotFixtures> fixtures(new SnapshotFixtures(std::move(now)));
    co_await DemoData::seed(*fixtures->store, fixtures->now);
    // Loading comes after seeding, since the model would otherwise be loaded from an empty
    // history.
    co_await fixtures->progress->load();
    co_return fixtures;
}

bool SnapshotFixtures::reached(DemoAssistant::Moment moment, const AssistSession& session) {
    switch (moment) {
    case DemoAssistant::Moment::read:
        // Loading alone is not enough: the selection must have been captured too.
        return session.phase().isLoading() && session.selection().has_value();
    case DemoAssistant::Moment::halfWritten:
        return session.isDrafting();
    case DemoAssistant::Moment::done:
        return session.result().has_value();
    }
    return false;
}

QCoro::Task<AssistSession*> SnapshotFixtures::session(WritingMode mode, QString text, bool challenge,
                                                      DemoAssistant::Moment upTo,
                                                      InertSelectionService::Kind selection) {
    // The settings are shared, so this mode stays in force after the call returns, until something
    // sets it again.
    settings->setChallengeMode(challenge ? ChallengeMode::always : ChallengeMode::never);
    auto& session = *m_sessions.emplace_back(std::make_unique<AssistSession>(
        std::make_shared<DemoAssistant>(upTo), std::make_shared<InertSelectionService>(selection), recorder,
        service, settings.get(), std::make_shared<InertTimer>(), std::make_shared<NoTelemetry>()));
    // The same quiz on every run, so that the same run gives the same pictures.
    session.setChallengeShuffle(std::make_shared<QRandomGenerator>(challengeSeed));
    if (upTo == DemoAssistant::Moment::done) {
        co_await session.start(mode, std::move(text));
        co_await session.waitForEnrichment();
        co_return &session;
    }
    // The run stays held by the demo assistant: it is kept here, never awaited, until close().
    m_runs.push_back(session.start(mode, std::move(text)));
    // A sleep of zero hands control to the event loop, which lets the parked run advance between
    // two checks.
    for (int yields = 0; !reached(upTo, session) && yields < maxYields; ++yields)
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!reached(upTo, session))
        qCCritical(lcApp,
                   "Snapshot: the run never reached the moment asked for, the picture is of another one");
    co_return &session;
}

QCoro::Task<> SnapshotFixtures::close() {
    // Dismissing comes first because the parked runs are still held; awaiting one before its
    // session is dismissed could wait forever.
    for (const auto& session : m_sessions)
        session->dismiss();
    for (auto& run : m_runs)
        co_await std::move(run);
    m_runs.clear();
    for (const auto& session : m_sessions)
        co_await session->waitForEnrichment();
}

} // namespace corvane
