#pragma once

#include "access/DesktopProbe.h"
#include "shell/ShellWindows.h"
#include "shell/WindowCoordinator.h"

#include <QRect>
#include <memory>
#include <optional>

namespace corvane {

class AssistSession;
class DesktopAppearance;
class GlobalShortcuts;
class HotkeyBinder;
class KeyGrabber;
class LazySpeechEngine;
class OnboardingController;
class PanelController;
class PortalSettings;
class QuickMenuController;
class StatusItemController;

// The application's controllers: the settings and progress windows, the floating panel over the live
// assist session, the status item in the tray, the onboarding, the quick menu and the four global
// shortcuts. Every request road ends in the panel's run operations. GUI thread.
class LiveShellWindows final : public ShellWindows {
public:
    // The backends say which shortcut service, placement and dismissal the session has (X11 by default).
    explicit LiveShellWindows(AppEnvironment& environment, DesktopBackends backends = {});
    ~LiveShellWindows() override;

    void createWindows(AppEnvironment& environment) override;
    void createPanel(AppEnvironment& environment, PanelHooks hooks) override;
    void createStatusItem(AppEnvironment& environment, MenuActions actions) override;
    void createOnboarding(AppEnvironment& environment,
                          std::function<void(const TelemetryEvent::OnboardingSummary&)> onEnded) override;
    void startQuickMenu(AppEnvironment& environment, std::function<void(QuickCommand)> onCommand) override;
    void bindShortcuts(std::function<void(WritingMode)> onMode, std::function<void()> onReview) override;
    void hideQuickMenu() override;

    void setStatusItemVisible(bool visible) override;
    void showOnboardingTip() override;

    bool isOnboardingVisible() const override;
    bool takeShortcutInOnboarding() override;
    void showOnboarding() override;
    void showSettings() override;
    void showProgress() override;

    void run(WritingMode mode) override;
    void run(WritingMode mode, const QString& text) override;
    void run(QuickCommand command) override;

    // The tray icon's frame in global coordinates, the target of the onboarding's closing flight; none
    // when the icon is hidden or its tray reports no geometry.
    std::optional<QRect> iconFrame() const;

    PanelController* panel() const { return m_panel.get(); }
    StatusItemController* statusItem() const { return m_statusItem.get(); }
    OnboardingController* onboarding() const { return m_onboarding.get(); }
    QuickMenuController* quickMenu() const { return m_quickMenu.get(); }
    WindowCoordinator* coordinator() const { return m_windows.get(); }
    // The recorded shortcuts, made on first use (the quick menu's labels, the settings and the bindings).
    GlobalShortcuts& shortcuts();
    // The desktop's colour scheme and motion setting, followed from the settings portal from first use on.
    DesktopAppearance& appearance();

private:
    AppEnvironment& m_environment;
    AssistSession& m_session;
    const DesktopBackends m_backends;
    // First: the windows and the quick menu keep pointers to the shortcuts and the appearance.
    std::unique_ptr<KeyGrabber> m_grabber;
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    std::unique_ptr<DesktopAppearance> m_appearance;
    std::unique_ptr<PortalSettings> m_portalSettings;
    std::unique_ptr<WindowCoordinator> m_windows;
    std::unique_ptr<LazySpeechEngine> m_speech;
    std::unique_ptr<PanelController> m_panel;
    std::unique_ptr<StatusItemController> m_statusItem;
    std::unique_ptr<OnboardingController> m_onboarding;
    std::unique_ptr<QuickMenuController> m_quickMenu;
    std::unique_ptr<HotkeyBinder> m_hotkeys;
};

} // namespace corvane
