#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

// The two ways of asking for accessibility.
enum class AccessRequestStep {
    systemPrompt, // turn the desktop's accessibility on
    settingsPane, // open the desktop's accessibility settings
};

AccessRequestStep nextAccessRequestStep(bool hasPromptedThisLaunch);

// On a Linux desktop, accessibility is granted when the desktop's accessibility bus is enabled
// (org.a11y.Status.IsEnabled on the session bus). It is turned on only when the user asks: by the request
// of the onboarding, or by a shortcut pressed while it is off. GUI thread only.
namespace AccessibilityPermission {

// Read afresh at every use.
bool isGranted();
// False at launch; true from the first prompt() or request() of this run on.
bool hasPromptedThisLaunch();
// Turns the desktop's accessibility on.
void prompt();
// Turns it on the first time in a run; opens the desktop's accessibility settings after that.
void request();
void openSettingsPane();
// What to tell the person once accessibility was turned on while applications ran: Qt applications read
// the switch only when they start, so those already open stay unreadable until they are started again.
QString restartNote();
// The program and arguments that open the accessibility settings of the current desktop, if one is known.
std::optional<QStringList> settingsCommand();

} // namespace AccessibilityPermission
} // namespace corvane
