/*
 * Settles at construction whether an update controller exists, and lets the later calls depend on
 * that. A ready channel gets a controller and an idle status; start() then brings the activity
 * closure that refusal() needs, and a failed start drops the controller again. The controller's
 * notices come back through willShowUpdate() and updateAttended(), which move the status between
 * idle and reminder.
 */
#include "shell/UpdaterModel.h"

#include "kit/app/Log.h"
#include "kit/update/UpdateReminder.h"
#include "platform/FeedUpdateController.h"

namespace corvane {

UpdaterModel::UpdaterModel(const BundleInfo& bundle, MakeController makeController, QObject* parent)
    : QObject(parent), m_configuration(UpdateChannelConfiguration::make(bundle.isAssembledApp(),
                                                                        bundle.feedURL, bundle.publicKey)) {
    switch (m_configuration.kind()) {
    case UpdateChannelConfiguration::Kind::missingKey:
        qCCritical(lcUpdates, "No update channel: %s", qUtf8Printable(m_configuration.summary()));
        break;
    case UpdateChannelConfiguration::Kind::ready:
        if (!makeController)
            makeController = [bundle](UpdaterModel& delegate) {
                return std::make_unique<FeedUpdateController>(bundle, delegate);
            };
        // The members are initialised before this body runs, so the controller can be handed this
        // object here; m_activity stays empty until start().
        m_controller = makeController(*this);
        m_status.setState(UpdateStatus::State::idle());
        break;
    case UpdateChannelConfiguration::Kind::notDeclared:
    case UpdateChannelConfiguration::Kind::notAnApp:
        break;
    }
}

UpdaterModel::~UpdaterModel() = default;

void UpdaterModel::start(Activity activity) {
    if (!m_controller)
        return;
    // Set before the controller starts, because a check begun inside that call would otherwise be
    // put off by refusal() for want of an activity.
    m_activity = std::move(activity);
    try {
        m_controller->start();
        qCInfo(lcUpdates, "Updater started (%s).", qUtf8Printable(m_configuration.summary()));
    } catch (const std::exception& error) {
        qCCritical(lcUpdates, "Updater not started: %s", error.what());
        // Without the controller, later calls to start() and checkForUpdates() return at once and
        // controller() gives null.
        m_controller.reset();
        m_status.close();
    }
}

void UpdaterModel::checkForUpdates() {
    if (m_controller)
        m_controller->checkForUpdates();
}

std::optional<QString> UpdaterModel::refusal(UpdateCheckPolicy::CheckKind kind) {
    if (!m_activity)
        return QStringLiteral("Corvane démarre. Les mises à jour seront recherchées dans un instant.");
    const auto refusal = UpdateCheckPolicy::refusal(m_activity(), kind);
    if (!refusal)
        return std::nullopt;
    const QString message = UpdateCheckPolicy::message(*refusal);
    qCInfo(lcUpdates, "Update check deferred: %s", qUtf8Printable(message));
    return message;
}

void UpdaterModel::cycleEnded(const std::optional<QString>& error) {
    if (error)
        qCCritical(lcUpdates, "Update cycle ended in error: %s", qUtf8Printable(*error));
}

bool UpdaterModel::leavesTheWindowToUpdater(bool foundInImmediateFocus) const {
    return UpdateReminder::leavesTheWindowToUpdater(foundInImmediateFocus);
}

void UpdaterModel::willShowUpdate(bool updaterShowsTheUpdate, const QString& version, bool askedByTheUser) {
    if (!UpdateReminder::isNeeded(updaterShowsTheUpdate, askedByTheUser))
        return;
    // An unavailable status is kept as it is; the log line below is written either way.
    if (m_status.state().kind != UpdateStatus::State::Kind::unavailable)
        m_status.setState(UpdateStatus::State::reminder(version));
    qCInfo(lcUpdates, "Update %s available — reminder shown.", qUtf8Printable(version));
}

void UpdaterModel::updateAttended() {
    // Only a reminder is cleared, so a notice arriving in another state cannot turn unavailable
    // into idle.
    if (m_status.state().kind == UpdateStatus::State::Kind::reminder)
        m_status.setState(UpdateStatus::State::idle());
}

} // namespace corvane
