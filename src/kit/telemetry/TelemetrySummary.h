#pragma once

#include "kit/models/LearnedLanguage.h"
#include "kit/telemetry/TelemetryConsent.h"
#include "kit/telemetry/TelemetryEvent.h"

namespace corvane {

// The launch report's summary of the settings: always the same 25 entries. Written against the
// accessors of the application settings (any type with them) so that telemetry builds without the
// settings object; read it on the thread that owns the settings.
template <class Settings> TelemetryEvent::SettingsSummary telemetrySummary(const Settings& s) {
    const auto flag = [](bool value) { return TelemetryValue::flag(value); };
    const auto count = [](qint64 value) { return TelemetryValue::count(value); };
    const auto word = [](auto value) { return TelemetryValue::word(TelemetryWord::of(value)); };

    QList<Language> learned;
    std::optional<CEFRLevel> firstLevel;
    for (const LearnedLanguage& entry : s.learnedLanguages()) {
        learned.append(entry.language);
        if (!firstLevel)
            firstLevel = entry.level;
    }

    return {{
        {QStringLiteral("explains_corrections"), flag(s.explainsCorrections())},
        {QStringLiteral("detail_level"), word(s.detailLevel())},
        {QStringLiteral("challenge_mode"), word(s.challengeMode())},
        {QStringLiteral("adds_repeated_mistakes"), flag(s.addsRepeatedMistakesToReviews())},
        {QStringLiteral("daily_goal"), count(s.dailyGoal())},
        {QStringLiteral("spaced_repetition"), flag(s.spacedRepetition())},
        {QStringLiteral("reminder_time"), word(s.reminderTime())},
        {QStringLiteral("protects_weekend"), flag(s.protectsWeekend())},
        {QStringLiteral("native_language"), word(s.nativeLanguage())},
        {QStringLiteral("target_language"), word(s.targetLanguage())},
        {QStringLiteral("learned_languages"), TelemetryValue::word(TelemetryWord::languageCodes(learned))},
        {QStringLiteral("level"), TelemetryValue::word(TelemetryWord::level(firstLevel))},
        {QStringLiteral("english_variant"), word(s.englishVariant())},
        {QStringLiteral("detects_language"), flag(s.detectsLanguage())},
        {QStringLiteral("panel_theme"), word(s.panelTheme())},
        {QStringLiteral("panel_position"), word(s.panelPosition())},
        {QStringLiteral("animation_level"), word(s.animationLevel())},
        {QStringLiteral("sounds"), flag(s.soundsEnabled())},
        {QStringLiteral("launches_at_login"), flag(s.launchesAtLogin())},
        {QStringLiteral("menu_bar_icon"), flag(s.showsMenuBarIcon())},
        {QStringLiteral("context_menu"), flag(s.showsContextMenu())},
        {QStringLiteral("sentence_under_cursor"), flag(s.takesSentenceUnderCursor())},
        {QStringLiteral("ignores_secure_fields"), flag(s.ignoresSecureFields())},
        // Only how many: the applications' names never leave.
        {QStringLiteral("excluded_apps"), count(s.excludedApps().size())},
        {QStringLiteral("history_retention"), word(s.historyRetention())},
    }};
}

// The user's consent as the settings hold it.
template <class Settings> TelemetryConsent telemetryConsent(const Settings& s) {
    return TelemetryConsent{s.sharesCrashReports(), s.sharesUsageStatistics(), s.crashReportsSharedSince()};
}

} // namespace corvane
