/*
 * Holds the user's settings in memory behind getters, setters and change signals. Getters return
 * the fields without touching the store, while setters update both, so a change made directly in
 * the store is not seen until a new object is built. Signals carry no value: a slot calls the
 * getter, which already returns the new one. The derived values are computed from the fields at
 * each call, so callers ask again after a change instead of keeping a copy.
 */
#pragma once

#include "kit/engine/AssistContext.h"
#include "kit/learning/LearningPreferences.h"
#include "kit/models/LearnedLanguage.h"
#include "kit/settings/ExcludedApp.h"
#include "kit/settings/SettingChoices.h"
#include "kit/settings/SettingsKey.h"
#include "kit/settings/SettingsStore.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace corvane {

// Every user setting, loaded once from the store and written straight back on each assignment.
// GUI thread only: no locks here (the store guards itself). Each setting has a change signal that
// fires only when the value really changes, except the in-place list operations, which always signal.
class AppSettings : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    // Both bounds are inclusive and apply to the stored goal at loading as well as to
    // setDailyGoal.
    static constexpr int dailyGoalMin = 1;
    static constexpr int dailyGoalMax = 20;

    // The store must not be null: it is read at once for each setting. Passing a clock lets a
    // caller fix the time used for the crash report date.
    explicit AppSettings(std::shared_ptr<SettingsStore> store, Clock now = {}, QObject* parent = nullptr);

    // The applications excluded on a new installation (terminals and the keyring application).
    static std::vector<ExcludedApp> defaultExcludedApps();

    bool launchesAtLogin() const { return m_launchesAtLogin; }
    bool showsMenuBarIcon() const { return m_showsMenuBarIcon; }
    PanelPosition panelPosition() const { return m_panelPosition; }
    AnimationLevel animationLevel() const { return m_animationLevel; }
    bool soundsEnabled() const { return m_soundsEnabled; }
    PanelTheme panelTheme() const { return m_panelTheme; }
    bool checksForUpdatesAutomatically() const { return m_checksForUpdatesAutomatically; }
    bool takesSentenceUnderCursor() const { return m_takesSentenceUnderCursor; }
    bool showsContextMenu() const { return m_showsContextMenu; }
    Language nativeLanguage() const { return m_nativeLanguage; }
    Language targetLanguage() const { return m_targetLanguage; }
    EnglishVariant englishVariant() const { return m_englishVariant; }
    bool detectsLanguage() const { return m_detectsLanguage; }
    // A reference to the live list: adding, removing or replacing languages changes it, so copy it
    // before looping over it while editing. The order matters, as the first entry gives the
    // profile its level.
    const std::vector<LearnedLanguage>& learnedLanguages() const { return m_learnedLanguages; }
    bool explainsCorrections() const { return m_explainsCorrections; }
    DetailLevel detailLevel() const { return m_detailLevel; }
    ChallengeMode challengeMode() const { return m_challengeMode; }
    bool addsRepeatedMistakesToReviews() const { return m_addsRepeatedMistakesToReviews; }
    int dailyGoal() const { return m_dailyGoal; }
    bool spacedRepetition() const { return m_spacedRepetition; }
    ReminderTime reminderTime() const { return m_reminderTime; }
    bool protectsWeekend() const { return m_protectsWeekend; }
    bool ignoresSecureFields() const { return m_ignoresSecureFields; }
    // Also a live reference, with the same care needed as for learnedLanguages().
    const std::vector<ExcludedApp>& excludedApps() const { return m_excludedApps; }
    HistoryRetention historyRetention() const { return m_historyRetention; }
    bool sharesCrashReports() const { return m_sharesCrashReports; }
    // Nothing while sharing is off, as long as the date is left to setSharesCrashReports.
    std::optional<QDateTime> crashReportsSharedSince() const { return m_crashReportsSharedSince; }
    bool sharesUsageStatistics() const { return m_sharesUsageStatistics; }
    std::optional<QDateTime> lastLevelReview() const { return m_lastLevelReview; }
    bool hasSeenWelcome() const { return m_hasSeenWelcome; }

    void setLaunchesAtLogin(bool value);
    void setShowsMenuBarIcon(bool value);
    void setPanelPosition(PanelPosition value);
    void setAnimationLevel(AnimationLevel value);
    void setSoundsEnabled(bool value);
    void setPanelTheme(PanelTheme value);
    void setChecksForUpdatesAutomatically(bool value);
    void setTakesSentenceUnderCursor(bool value);
    void setShowsContextMenu(bool value);
    // Can also change the learned languages and the target language, each with its own signal,
    // sent before nativeLanguageChanged.
    void setNativeLanguage(Language value);
    void setTargetLanguage(Language value);
    void setEnglishVariant(EnglishVariant value);
    void setDetectsLanguage(bool value);
    // Replaces the list as given. Unlike addLearnedLanguage, it does not filter out the native
    // language or duplicates, so the caller keeps them out.
    void setLearnedLanguages(const std::vector<LearnedLanguage>& value);
    void setExplainsCorrections(bool value);
    void setDetailLevel(DetailLevel value);
    // Saved under the challengeChoice key, not under a key of its own name.
    void setChallengeMode(ChallengeMode value);
    void setAddsRepeatedMistakesToReviews(bool value);
    // A value outside the bounds is brought to the nearest one, not refused.
    void setDailyGoal(int value);
    void setSpacedRepetition(bool value);
    void setReminderTime(ReminderTime value);
    void setProtectsWeekend(bool value);
    void setIgnoresSecureFields(bool value);
    void setExcludedApps(const std::vector<ExcludedApp>& value);
    void setHistoryRetention(HistoryRetention value);
    // Also sets or clears crashReportsSharedSince when the value changes.
    void setSharesCrashReports(bool value);
    // Changes the date alone and leaves the sharing switch as it is.
    void setCrashReportsSharedSince(const std::optional<QDateTime>& value);
    void setSharesUsageStatistics(bool value);
    void setLastLevelReview(const std::optional<QDateTime>& value);
    void setHasSeenWelcome(bool value);

    // Derived values.
    // The user profile every request is built from; the level is the first learned language's.
    AssistContext assistContext() const;
    LearningPreferences learningPreferences() const;
    // The languages one can still start learning: not native, not already learned, in menu order.
    std::vector<Language> learnableLanguages() const;
    // Nothing when the language is not being learned; also serves as the test for that.
    std::optional<CEFRLevel> level(Language language) const;

    // List operations.
    void addLearnedLanguage(Language language, CEFRLevel level);
    // Leaves the target language alone. Removing the first entry makes the next one set the
    // profile's level.
    void removeLearnedLanguage(Language language);
    // Keeps the language's place in the list and does not add a missing one. It signals only on a
    // real change, since it goes through setLearnedLanguages.
    void setLevel(CEFRLevel level, Language language);
    // An unknown application, passed as nothing, is not excluded.
    bool isExcluded(const std::optional<QString>& bundleID) const;
    // Does nothing, signal included, when the application is already excluded.
    void exclude(const ExcludedApp& app);
    // Saves and signals even when no entry matched.
    void removeExclusion(const QString& bundleID);

Q_SIGNALS:
    void launchesAtLoginChanged();
    void showsMenuBarIconChanged();
    void panelPositionChanged();
    void animationLevelChanged();
    void soundsEnabledChanged();
    void panelThemeChanged();
    void checksForUpdatesAutomaticallyChanged();
    void takesSentenceUnderCursorChanged();
    void showsContextMenuChanged();
    void nativeLanguageChanged();
    void targetLanguageChanged();
    void englishVariantChanged();
    void detectsLanguageChanged();
    void learnedLanguagesChanged();
    void explainsCorrectionsChanged();
    void detailLevelChanged();
    void challengeModeChanged();
    void addsRepeatedMistakesToReviewsChanged();
    void dailyGoalChanged();
    void spacedRepetitionChanged();
    void reminderTimeChanged();
    void protectsWeekendChanged();
    void ignoresSecureFieldsChanged();
    void excludedAppsChanged();
    void historyRetentionChanged();
    void sharesCrashReportsChanged();
    void crashReportsSharedSinceChanged();
    void sharesUsageStatisticsChanged();
    void lastLevelReviewChanged();
    void hasSeenWelcomeChanged();

private:
    // Defined in AppSettings.cpp, as is writeEnum, so both templates can be used only from there.
    // The member pointer names the signal to send if the value differs.
    template <typename T, typename Write>
    void assign(T& field, const T& value, void (AppSettings::*changed)(), Write write);
    void writeBool(SettingsKey key, bool value);
    template <RawEnum E> void writeEnum(SettingsKey key, E value);
    void writeDate(SettingsKey key, const std::optional<QDateTime>& value);
    // Writes the field as it stands, so the list must be changed before the call. The same holds
    // for saveExcludedApps.
    void saveLearnedLanguages();
    void saveExcludedApps();

    std::shared_ptr<SettingsStore> m_store;
    Clock m_now;

    // The constructor overwrites these initial values with fallbacks of its own, so changing a
    // default here alone has no effect. The daily goal is the exception.
    bool m_launchesAtLogin = false;
    bool m_showsMenuBarIcon = true;
    PanelPosition m_panelPosition = PanelPosition::belowSelection;
    AnimationLevel m_animationLevel = AnimationLevel::full;
    bool m_soundsEnabled = false;
    PanelTheme m_panelTheme = PanelTheme::givre;
    bool m_checksForUpdatesAutomatically = true;
    bool m_takesSentenceUnderCursor = true;
    bool m_showsContextMenu = true;
    Language m_nativeLanguage = Language::french;
    Language m_targetLanguage = Language::english;
    EnglishVariant m_englishVariant = EnglishVariant::us;
    bool m_detectsLanguage = true;
    std::vector<LearnedLanguage> m_learnedLanguages;
    bool m_explainsCorrections = true;
    DetailLevel m_detailLevel = DetailLevel::balanced;
    ChallengeMode m_challengeMode = ChallengeMode::never;
    bool m_addsRepeatedMistakesToReviews = true;
    // The real default: the constructor leaves it in place when no goal is stored.
    int m_dailyGoal = 5;
    bool m_spacedRepetition = true;
    ReminderTime m_reminderTime = ReminderTime::morning;
    bool m_protectsWeekend = false;
    bool m_ignoresSecureFields = true;
    std::vector<ExcludedApp> m_excludedApps;
    HistoryRetention m_historyRetention = HistoryRetention::days30;
    bool m_sharesCrashReports = false;
    std::optional<QDateTime> m_crashReportsSharedSince;
    bool m_sharesUsageStatistics = false;
    std::optional<QDateTime> m_lastLevelReview;
    bool m_hasSeenWelcome = false;
};

} // namespace corvane
