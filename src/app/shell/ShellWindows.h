#pragma once

#include "kit/models/QuickCommand.h"
#include "kit/models/WritingMode.h"
#include "kit/settings/SettingsSection.h"
#include "kit/telemetry/TelemetryEvent.h"
#include "menubar/MenuActions.h"

#include <QString>
#include <functional>

namespace corvane {

class AppEnvironment;

// The closures the launch hands to the panel.
struct PanelHooks {
    std::function<void(SettingsSection)> openSettings;
    std::function<void()> openReview;
    std::function<void()> onActivity;
};

// The user-interface controllers the launch creates and the entry points drive: window coordination,
// panel, status item, onboarding, shortcuts and quick menu. The launch calls them in its order; each
// implementation brings what exists of them. Every operation has a do-nothing default. GUI thread.
class ShellWindows {
public:
    virtual ~ShellWindows() = default;

    // Launch steps 5 to 8.
    virtual void createWindows(AppEnvironment&) {}
    virtual void createPanel(AppEnvironment&, PanelHooks) {}
    virtual void createStatusItem(AppEnvironment&, MenuActions) {}
    virtual void createOnboarding(AppEnvironment&,
                                  std::function<void(const TelemetryEvent::OnboardingSummary&)> onEnded) {}

    // Step 9: the quick menu, then the global shortcuts.
    virtual void startQuickMenu(AppEnvironment&, std::function<void(QuickCommand)> onCommand) {}
    virtual void bindShortcuts(std::function<void(WritingMode)> onMode, std::function<void()> onReview) {}
    virtual void hideQuickMenu() {}

    virtual void setStatusItemVisible(bool) {}
    // After a finished onboarding, under the status item (with the correct shortcut's keys when set).
    virtual void showOnboardingTip() {}

    virtual bool isOnboardingVisible() const { return false; }
    // While the onboarding window has the keyboard and waits on its shortcut practice step: marks the
    // practice tried, brings the onboarding back to the front and answers true (no request starts).
    // Otherwise answers false and changes nothing.
    virtual bool takeShortcutInOnboarding() { return false; }
    virtual void showOnboarding() {}
    virtual void showSettings() {}
    virtual void showProgress() {}

    // The panel's run operations; each returns at once. The panel fits its glass to the screen under the
    // pointer first, and only the shortcut's road asks for accessibility.
    virtual void run(WritingMode mode) = 0;
    virtual void run(WritingMode mode, const QString& text) = 0;
    virtual void run(QuickCommand command) = 0;
};

} // namespace corvane
