#pragma once

#include "kit/app/CorvanePaths.h"
#include "kit/telemetry/TelemetryConfiguration.h"
#include "kit/telemetry/TelemetryJournal.h"
#include "kit/telemetry/TelemetryReporting.h"
#include "kit/telemetry/TelemetryTransition.h"
#include "telemetry/AnalyticsClient.h"

#include <QMutex>
#include <memory>

namespace corvane {

// The live reporter. It follows the user's consent (sets the analytics client up, restarts it with a
// crash handler, or closes it), records product events only while the client runs and usage statistics
// are on, and installs the before-send hook through which every outgoing event passes the filter; an
// event is written to the journal once the service accepted it. A launch whose consent starts nothing
// closes the client at once, so the events an earlier run left waiting are dropped, never kept for a
// later consent. Without a configuration it stays inert for the life of the process.
//
// apply() and record() come from the GUI thread; the hook comes from the client's thread. One mutex
// guards the consent and the state, held only for a few field reads and writes, never while calling the
// client or the journal.
class PostHogTelemetry final : public TelemetryReporting {
public:
    PostHogTelemetry(std::optional<TelemetryConfiguration> configuration,
                     std::shared_ptr<TelemetryJournal> journal, TelemetrySource source,
                     std::shared_ptr<AnalyticsClient> client);

    // The application's reporter: the configuration from the environment pair, else this build's pair
    // (logs a notice when there is none), the live client with crash records under the data folder.
    static std::shared_ptr<PostHogTelemetry> live(const QProcessEnvironment& environment,
                                                  const CorvanePaths& paths,
                                                  std::shared_ptr<TelemetryJournal> journal);
    // Where crash records are kept under the data folder.
    static QString crashDirectory(const CorvanePaths& paths);

    bool isRunning() const;

    void apply(const TelemetryConsent& consent) override;
    void record(const TelemetryEvent& event) override;

private:
    struct Guarded {
        QMutex lock;
        TelemetryConsent consent;
        TelemetryTransition::State state;
        bool applied = false; // a consent was applied in this process
    };

    AnalyticsConfig makeConfig(bool capturesCrashes) const;
    static std::optional<AnalyticsEvent> filtered(const std::weak_ptr<Guarded>& guarded,
                                                  AnalyticsEvent event);

    const std::optional<TelemetryConfiguration> m_configuration;
    const std::shared_ptr<TelemetryJournal> m_journal;
    const TelemetrySource m_source;
    const std::shared_ptr<AnalyticsClient> m_client;
    const std::shared_ptr<Guarded> m_guarded = std::make_shared<Guarded>();
};

} // namespace corvane
