#pragma once

#include <QString>
#include <optional>

namespace corvane::UpdateCheckPolicy {

// Who asked for a check: the schedule (or anything the user did not start), or the user.
enum class CheckKind { scheduled, userInitiated };

// What the application is doing when a check is asked for.
struct Activity {
    bool isSessionActive = false;
    bool isModelDownloading = false;
    bool isOnboardingVisible = false;
    bool operator==(const Activity&) const = default;
};

// Why a check is put off, in order of precedence.
enum class Refusal { modelDownloading, sessionActive, onboardingVisible };

// The French text shown and logged for a refusal.
QString message(Refusal refusal);

// None: the check may run. A download refuses every check; the user's own check runs otherwise; a
// scheduled one waits for the assist run, then for the onboarding.
std::optional<Refusal> refusal(const Activity& activity, CheckKind kind);

} // namespace corvane::UpdateCheckPolicy
