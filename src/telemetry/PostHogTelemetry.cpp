/*
 * Decides from the user's consent whether telemetry runs, and passes events to the analytics
 * client when it does. A change of consent is turned into a transition under a lock, and the
 * transition then starts, restarts or closes the client. Consent is checked twice: when an event
 * is recorded, and again in the hook that the client calls before an event leaves. Both checks
 * read one guarded state, which the hook reaches through a weak pointer because it may run on the
 * client's thread.
 */
#include "telemetry/PostHogTelemetry.h"

#include "kit/app/Log.h"
#include "kit/telemetry/TelemetryFilter.h"
#include "telemetry/PostHogBuildInfo.h"
#include "telemetry/PostHogClient.h"

namespace corvane {

namespace {
const char* yesNo(bool value) {
    return value ? "true" : "false";
}
} // namespace

PostHogTelemetry::PostHogTelemetry(std::optional<TelemetryConfiguration> configuration,
                                   std::shared_ptr<TelemetryJournal> journal, TelemetrySource source,
                                   std::shared_ptr<AnalyticsClient> client)
    : m_configuration(std::move(configuration)), m_journal(std::move(journal)), m_source(source),
      m_client(std::move(client)) {}

QString PostHogTelemetry::crashDirectory(const CorvanePaths& paths) {
    return paths.root + QStringLiteral("/CrashReports");
}

std::shared_ptr<PostHogTelemetry> PostHogTelemetry::live(const QProcessEnvironment& environment,
                                                         const CorvanePaths& paths,
                                                         std::shared_ptr<TelemetryJournal> journal) {
    // A missing configuration still gives a complete object, but apply() then returns before it
    // starts the client.
    auto configuration = TelemetryConfiguration::resolve(environment, PostHogBuildInfo::info());
    if (!configuration)
        qCInfo(lcApp, "No analytics project configured: telemetry stays off");
    return std::make_shared<PostHogTelemetry>(
        std::move(configuration), std::move(journal), TelemetrySource::app,
        std::make_shared<PostHogClient>(crashDirectory(paths), paths.telemetryQueue()));
}

bool PostHogTelemetry::isRunning() const {
    QMutexLocker locker(&m_guarded->lock);
    return m_guarded->state.isRunning;
}

void PostHogTelemetry::apply(const TelemetryConsent& consent) {
    // makeConfig() reads the configuration without a check and relies on this return.
    if (!m_configuration)
        return;
    TelemetryTransition transition;
    bool first = false;
    {
        QMutexLocker locker(&m_guarded->lock);
        // exchange() hands back the old value, so this is true for the first call only.
        first = !std::exchange(m_guarded->applied, true);
        m_guarded->consent = consent;
        // Consent and state change in one locked step, so no reader sees a new consent with an old
        // state. The client is called after the lock is released, since its hook takes the same
        // lock.
        transition = TelemetryTransition::from(m_guarded->state, consent);
        m_guarded->state = transition.appliedTo(m_guarded->state);
    }
    switch (transition.kind) {
    // A later change of consent that needs no transition still takes effect, because the hook
    // reads the stored consent for each event.
    case TelemetryTransition::Kind::none:
        // A launch with nothing shared: what an earlier run left waiting goes unsent, with its consent.
        if (first)
            m_client->close();
        break;
    case TelemetryTransition::Kind::start:
        m_client->setUp(makeConfig(transition.capturesCrashes));
        qCInfo(lcApp, "Telemetry started (crash reports: %s, statistics: %s)", yesNo(consent.crashReports),
               yesNo(consent.usageStatistics));
        break;
    case TelemetryTransition::Kind::restart:
        // Closing drops the events still queued before the client is set up anew with crash
        // capture on.
        m_client->close();
        m_client->setUp(makeConfig(true));
        qCInfo(lcApp, "Telemetry restarted with its crash handler");
        break;
    case TelemetryTransition::Kind::stop:
        m_client->close();
        qCInfo(lcApp, "Telemetry stopped: nothing is shared any more");
        break;
    }
}

void PostHogTelemetry::record(const TelemetryEvent& event) {
    {
        QMutexLocker locker(&m_guarded->lock);
        // The lock covers only this check and is released before the client is called.
        if (!m_guarded->state.isRunning || !m_guarded->consent.usageStatistics)
            return;
    }
    // The hook filters again, against the consent of the moment the event leaves.
    m_client->capture(event.name(), event.wireProperties(m_source));
}

AnalyticsConfig PostHogTelemetry::makeConfig(bool capturesCrashes) const {
    AnalyticsConfig config;
    config.token = m_configuration->token;
    config.host = m_configuration->host;
    // With a threshold of 1 an event is sent as soon as it is captured.
    config.flushAt = 1;
    config.createsPersonProfiles = false;
    config.looksUpLocation = false;
    config.capturesCrashes = capturesCrashes;
    // A strong pointer here would keep the consent alive inside the client after the reporter is
    // gone, and events would go on passing.
    config.beforeSend = [guarded = std::weak_ptr<Guarded>(m_guarded)](AnalyticsEvent event) {
        return filtered(guarded, std::move(event));
    };
    // The journal lists what the service took, not what was only on its way.
    config.delivered = [journal = m_journal](const AnalyticsEvent& event) {
        // The callback holds its own share of the journal, which may thus outlive the reporter.
        // Having no journal is allowed.
        if (journal)
            journal->append(TelemetryRecord::of(event.name, event.properties, event.timestamp));
    };
    return config;
}

std::optional<AnalyticsEvent> PostHogTelemetry::filtered(const std::weak_ptr<Guarded>& weak,
                                                         AnalyticsEvent event) {
    const std::shared_ptr<Guarded> guarded = weak.lock();
    if (!guarded)
        return std::nullopt; // the reporter is gone: nothing leaves
    TelemetryConsent consent;
    {
        // The consent is copied so that the filter runs without holding the lock.
        QMutexLocker locker(&guarded->lock);
        consent = guarded->consent;
    }
    auto outcome = TelemetryFilter::outcome(event.name, event.timestamp, event.properties, consent);
    if (!outcome)
        return std::nullopt;
    // The filter replaces the properties alone; name and timestamp leave as they came.
    event.properties = outcome->properties;
    return event;
}

} // namespace corvane
