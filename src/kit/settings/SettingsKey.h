/*
 * Lists the setting keys and gives each its stored name through RawEnumCases. A macro derives the
 * name from the case itself, so the two cannot drift apart, but renaming a case also renames the
 * key in storage. Values already saved under the old name would then no longer be found.
 */
#pragma once

#include "kit/models/RawEnum.h"

namespace corvane {

// The keys under which settings are stored; the raw values are the external names in the user's
// settings file and must not change.
enum class SettingsKey {
    launchesAtLogin,
    showsMenuBarIcon,
    panelPosition,
    animationLevel,
    soundsEnabled,
    takesSentenceUnderCursor,
    showsContextMenu,
    nativeLanguage,
    targetLanguage,
    englishVariant,
    detectsLanguage,
    learnedLanguages,
    explainsCorrections,
    detailLevel,
    dailyGoal,
    spacedRepetition,
    challengeMode, // legacy truth value: read, never written
    challengeChoice,
    addsRepeatedMistakesToReviews,
    reminderTime,
    protectsWeekend,
    ignoresSecureFields,
    excludedApps,
    historyRetention,
    panelTheme,
    checksForUpdatesAutomatically,
    sharesCrashReports,
    sharesUsageStatistics,
    crashReportsSharedSince,
    lastLevelReview,
    hasSeenWelcome,
};

// Stringises the case name into a UTF-16 literal: CORVANE_KEY(panelTheme) becomes
// {SettingsKey::panelTheme, u"panelTheme"}. It is undefined again after the table, so it does not
// leak into files that include this one.
#define CORVANE_KEY(name) {SettingsKey::name, u## #name}
template <> struct RawEnumCases<SettingsKey> {
    // A new key needs a case in the enumeration, an entry here and a larger size. Too many entries
    // for the size do not compile, but a case without an entry has no stored name.
    static constexpr std::array<RawEnumCase<SettingsKey>, 31> cases{{
        CORVANE_KEY(launchesAtLogin),
        CORVANE_KEY(showsMenuBarIcon),
        CORVANE_KEY(panelPosition),
        CORVANE_KEY(animationLevel),
        CORVANE_KEY(soundsEnabled),
        CORVANE_KEY(takesSentenceUnderCursor),
        CORVANE_KEY(showsContextMenu),
        CORVANE_KEY(nativeLanguage),
        CORVANE_KEY(targetLanguage),
        CORVANE_KEY(englishVariant),
        CORVANE_KEY(detectsLanguage),
        CORVANE_KEY(learnedLanguages),
        CORVANE_KEY(explainsCorrections),
        CORVANE_KEY(detailLevel),
        CORVANE_KEY(dailyGoal),
        CORVANE_KEY(spacedRepetition),
        CORVANE_KEY(challengeMode),
        CORVANE_KEY(challengeChoice),
        CORVANE_KEY(addsRepeatedMistakesToReviews),
        CORVANE_KEY(reminderTime),
        CORVANE_KEY(protectsWeekend),
        CORVANE_KEY(ignoresSecureFields),
        CORVANE_KEY(excludedApps),
        CORVANE_KEY(historyRetention),
        CORVANE_KEY(panelTheme),
        CORVANE_KEY(checksForUpdatesAutomatically),
        CORVANE_KEY(sharesCrashReports),
        CORVANE_KEY(sharesUsageStatistics),
        CORVANE_KEY(crashReportsSharedSince),
        CORVANE_KEY(lastLevelReview),
        CORVANE_KEY(hasSeenWelcome),
    }};
};
#undef CORVANE_KEY

} // namespace corvane
