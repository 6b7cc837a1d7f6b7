#pragma once

#include "kit/models/CEFRLevel.h"
#include "kit/models/Language.h"
#include "kit/models/OnboardingStep.h"
#include "kit/onboarding/DailyRhythm.h"
#include "kit/onboarding/OnboardingDownload.h"
#include "kit/telemetry/TelemetryEvent.h"

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class AppSettings;
class ModelCatalogModel;

// Every choice made during the first-run flow. It reads its starting values from the settings and writes
// nothing back until finish(), which stores all choices in one pass.
//
// Threads: a QObject of the GUI thread, like the settings and the catalog it reads; no locks. Each stored
// property signals only when its value really changes. canAdvance(), primaryTitle(), downloadHint() and
// download() are derived: they change with stepChanged, catalogChanged and the properties they read.
class OnboardingModel : public QObject {
    Q_OBJECT

public:
    // The levels the level picker offers (A1 is not).
    static const std::vector<CEFRLevel>& levels();

    OnboardingModel(AppSettings& settings, std::shared_ptr<ModelCatalogModel> catalog,
                    QObject* parent = nullptr);

    OnboardingStep step() const { return m_step; }
    bool isMovingBack() const { return m_isMovingBack; }
    Language nativeLanguage() const { return m_nativeLanguage; }
    const std::vector<Language>& learnedLanguages() const { return m_learnedLanguages; }
    CEFRLevel level() const { return m_level; }
    std::optional<DailyRhythm> rhythm() const { return m_rhythm; }
    bool explainsCorrections() const { return m_explainsCorrections; }
    bool remindsDaily() const { return m_remindsDaily; }
    bool challengeMode() const { return m_challengeMode; }
    std::optional<bool> sharesCrashReports() const { return m_sharesCrashReports; }
    std::optional<bool> sharesUsageStatistics() const { return m_sharesUsageStatistics; }
    bool isAccessGranted() const { return m_isAccessGranted; }
    bool hasTriedShortcut() const { return m_hasTriedShortcut; }
    bool isFinished() const { return m_isFinished; }
    OnboardingStep furthestStep() const { return m_furthestStep; }

    // Bound by the views (and, for isAccessGranted, kept current by the controller).
    void setLevel(CEFRLevel value);
    void setExplainsCorrections(bool value);
    void setRemindsDaily(bool value);
    void setChallengeMode(bool value);
    void setSharesCrashReports(std::optional<bool> value);
    void setSharesUsageStatistics(std::optional<bool> value);
    void setAccessGranted(bool value);

    // Back to the welcome with the stored values; isAccessGranted is the controller's to refresh.
    void restart();
    // Stores every choice; only on the download step, once the model is ready, and once.
    void finish();
    // Closing without finishing: the welcome is seen, nothing else is stored.
    void dismiss();

    bool canAdvance() const;
    void advance();
    void back();
    QString primaryTitle() const;
    std::optional<QString> downloadHint() const;

    void pickNative(Language language);
    void toggleLearned(Language language);
    bool isLearned(Language language) const;
    std::optional<QString> levelTitle() const;
    void chooseRhythm(DailyRhythm rhythm);

    // True exactly while the practice step shows and the flow is not finished.
    bool interceptsShortcut() const;
    void tryShortcut();

    OnboardingDownload download() const;
    void retryDownload();
    QString languagesSummary() const;
    QString goalSummary() const;
    QString sharingSummary() const;

    TelemetryEvent::OnboardingSummary telemetrySummary() const;

Q_SIGNALS:
    void stepChanged();
    void isMovingBackChanged();
    void nativeLanguageChanged();
    void learnedLanguagesChanged();
    void levelChanged();
    void rhythmChanged();
    void explainsCorrectionsChanged();
    void remindsDailyChanged();
    void challengeModeChanged();
    void sharesCrashReportsChanged();
    void sharesUsageStatisticsChanged();
    void isAccessGrantedChanged();
    void hasTriedShortcutChanged();
    void isFinishedChanged();
    void furthestStepChanged();
    // The catalog's state or error changed: download(), primaryTitle(), downloadHint(), canAdvance().
    void catalogChanged();

private:
    template <typename T> void assign(T& field, const T& value, void (OnboardingModel::*changed)());
    void load();
    void setLearned(std::vector<Language> languages);
    Language target(Language keeping) const;

    AppSettings& m_settings;
    const std::shared_ptr<ModelCatalogModel> m_catalog;

    OnboardingStep m_step = OnboardingStep::welcome;
    bool m_isMovingBack = false;
    Language m_nativeLanguage = Language::french;
    std::vector<Language> m_learnedLanguages;
    CEFRLevel m_level = CEFRLevel::b2;
    std::optional<DailyRhythm> m_rhythm;
    bool m_explainsCorrections = true;
    bool m_remindsDaily = true;
    bool m_challengeMode = false;
    std::optional<bool> m_sharesCrashReports;
    std::optional<bool> m_sharesUsageStatistics;
    bool m_isAccessGranted = false;
    bool m_hasTriedShortcut = false;
    bool m_isFinished = false;
    OnboardingStep m_furthestStep = OnboardingStep::welcome;
};

} // namespace corvane
