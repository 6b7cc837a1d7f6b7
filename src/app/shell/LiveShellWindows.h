#pragma once

#include "shell/ShellWindows.h"
#include "shell/WindowCoordinator.h"

#include <memory>

namespace corvane {

class AssistSession;
class DesktopAppearance;
class GlobalShortcuts;
class HotkeyBinder;
class KeyGrabber;
class StatusItemController;

// The application's controllers as far as they exist: the settings and progress windows, the status item in
// the tray and the four global shortcuts; requests go straight to the assist session; the onboarding window
// and the floating panel are not wired yet. GUI thread.
class LiveShellWindows final : public ShellWindows {
public:
    explicit LiveShellWindows(AppEnvironment& environment);
    ~LiveShellWindows() override;

    void createWindows(AppEnvironment& environment) override;
    void showSettings() override;
    void showProgress() override;
    void createStatusItem(AppEnvironment& environment, MenuActions actions) override;
    void setStatusItemVisible(bool visible) override;
    void showOnboardingTip() override;
    void bindShortcuts(std::function<void(WritingMode)> onMode, std::function<void()> onReview) override;

    void run(WritingMode mode) override;
    void run(WritingMode mode, const QString& text) override;
    void run(QuickCommand command) override;

    StatusItemController* statusItem() const { return m_statusItem.get(); }

private:
    AppEnvironment& m_environment;
    AssistSession& m_session;
    std::unique_ptr<WindowCoordinator> m_windows;
    std::unique_ptr<DesktopAppearance> m_appearance;
    std::unique_ptr<StatusItemController> m_statusItem;
    std::unique_ptr<KeyGrabber> m_grabber;
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    std::unique_ptr<HotkeyBinder> m_hotkeys;
};

} // namespace corvane
