#pragma once

#include "kit/update/UpdateChannelConfiguration.h"
#include "kit/update/UpdateCheckPolicy.h"
#include "kit/update/UpdateStatus.h"
#include "shell/BundleInfo.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class UpdateController;

// Connects the application to its update channel: reads the channel from the build, creates and starts the
// controller when the channel is ready, answers before every check whether it may run now, and turns a
// scheduled update the controller does not show into a gentle reminder in `status`. GUI thread.
class UpdaterModel : public QObject {
    Q_OBJECT

public:
    using Activity = std::function<UpdateCheckPolicy::Activity()>;
    // Makes the controller of a ready channel; the default makes the live one.
    using MakeController = std::function<std::unique_ptr<UpdateController>(UpdaterModel& delegate)>;

    explicit UpdaterModel(const BundleInfo& bundle, MakeController makeController = {},
                          QObject* parent = nullptr);
    ~UpdaterModel() override;

    UpdateStatus& status() { return m_status; }
    const UpdateChannelConfiguration& configuration() const { return m_configuration; }
    // None when the channel is not ready or the controller failed to start.
    UpdateController* controller() const { return m_controller.get(); }

    // Keeps the closure and starts the controller; without a controller does nothing.
    void start(Activity activity);
    // A check asked for by the person; without a controller does nothing.
    void checkForUpdates();

    // The controller's questions and notices.
    // Before every check: none lets it run; a message puts it off (logged).
    std::optional<QString> refusal(UpdateCheckPolicy::CheckKind kind);
    // The end of a check cycle, with its error text when it failed.
    void cycleEnded(const std::optional<QString>& error);
    bool leavesTheWindowToUpdater(bool foundInImmediateFocus) const;
    // An update is about to be announced, by the controller itself or not.
    void willShowUpdate(bool updaterShowsTheUpdate, const QString& version, bool askedByTheUser);
    // The update's window got the user's attention, or the update session ended.
    void updateAttended();

private:
    UpdateStatus m_status;
    UpdateChannelConfiguration m_configuration;
    std::unique_ptr<UpdateController> m_controller;
    Activity m_activity;
};

// What the updater model needs of an update mechanism. GUI thread.
class UpdateController {
public:
    virtual ~UpdateController() = default;
    // Starts the schedule; throws std::runtime_error when it cannot.
    virtual void start() = 0;
    // A check the user asked for, with the controller's own window.
    virtual void checkForUpdates() = 0;
    virtual bool automaticallyChecks() const = 0;
    virtual void setAutomaticallyChecks(bool value) = 0;
};

} // namespace corvane
