#pragma once

#include "kit/models/WritingMode.h"
#include "kit/settings/SettingsStore.h"
#include "kit/telemetry/TelemetryEvent.h"
#include "shell/AppEnvironment.h"
#include "shell/ShellWindows.h"

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <functional>
#include <memory>

namespace corvane {

class ReviewReminder;
class ServicesProvider;

// Builds the environment and every controller at launch, hands each controller the closures that connect
// it to the others, binds the entry points, starts the background work, keeps the system-facing settings
// applied and opens the first window. Keeps everything it builds for the life of the process. GUI thread.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // What the launch reaches outside the process: the data folders, the settings store, the windows,
    // the login item and the Services on the session bus. The application passes the live ones.
    struct Platform {
        QProcessEnvironment environment;
        std::function<void()> migrate;
        std::function<CorvanePaths()> paths;
        std::function<std::shared_ptr<SettingsStore>()> settingsStore;
        std::function<std::unique_ptr<AppEnvironment>(const CorvanePaths&, std::shared_ptr<SettingsStore>)>
            build;
        std::function<std::unique_ptr<ShellWindows>(AppEnvironment&)> windows;
        std::function<void(bool)> applyLoginItem;
        // Registers the Services object; may do nothing without a session bus.
        std::function<void(ServicesProvider&)> publishServices;
        std::function<void()> quit;
        // A Wayland session: the desktop file's actions, and the desktop keybindings that run them, start
        // the same capture as a shortcut (X11's primary selection holds nothing of native windows).
        bool desktopActionsCapture = false;
    };

    explicit AppDelegate(std::shared_ptr<ReviewReminder> reminder, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence, once. Only the background work and the demo request run later.
    void launch(Platform platform);
    // The application opened again: the onboarding when it is on screen, else the settings.
    void reopen();

    AppEnvironment* environment() const { return m_environment.get(); }
    ShellWindows* windows() const { return m_windows.get(); }
    ServicesProvider* services() const { return m_services.get(); }
    // What a global shortcut runs.
    void shortcutPressed(WritingMode mode);
    // The daily-review action of the popover and the shortcut.
    void startReview();
    // The update-check action of the popover and the settings.
    void checkForUpdates();
    // Applies the system-facing settings now (also re-run after each change).
    void applySystemSettings();

    // The launch task (retention, progress, level review, preload); awaitable for tests.
    QCoro::Task<> backgroundWork();

private:
    // A closure that runs `action` on the delegate while it exists: the controllers it hands closures to
    // may outlive it.
    template <typename... Args> std::function<void(Args...)> whileAlive(void (AppDelegate::*action)(Args...));

    void bindEntryPoints();
    void observeSettings();
    void observeRetention();
    void startUpdater();
    void openFirstWindow();
    void followModel();
    void modelDownloadDidFail();
    void onboardingDidEnd(const TelemetryEvent::OnboardingSummary& summary);
    void runDemoRequest();
    void openModelSettings();
    void openSettings(SettingsSection section);
    QCoro::Task<> preloadModel();

    Platform m_platform;
    std::unique_ptr<AppEnvironment> m_environment;
    std::unique_ptr<ShellWindows> m_windows;
    std::unique_ptr<ServicesProvider> m_services;
    std::shared_ptr<ReviewReminder> m_reminder;
    bool m_settingsApplyQueued = false;
};

} // namespace corvane
