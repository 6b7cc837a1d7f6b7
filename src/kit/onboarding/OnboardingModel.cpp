/*
 * Runs the first-run flow: it loads choices from the settings, lets the views change them, walks
 * through the steps and stores the result. Changes to its fields pass through assign(), which
 * signals only real changes. Choices live in the members until finish() writes them; dismiss()
 * stores only that the welcome was seen. Model installation stays with the catalog, whose signals
 * are relayed as catalogChanged and whose readiness decides whether finish() may run.
 */
#include "kit/onboarding/OnboardingModel.h"

#include "kit/models/ModelCatalogModel.h"
#include "kit/models/Percent.h"
#include "kit/onboarding/OnboardingSteps.h"
#include "kit/settings/AppSettings.h"

#include <QStringList>
#include <algorithm>
#include <map>

namespace corvane {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<CEFRLevel>& OnboardingModel::levels() {
    static const std::vector<CEFRLevel> offered{CEFRLevel::a2, CEFRLevel::b1, CEFRLevel::b2, CEFRLevel::c1,
                                                CEFRLevel::c2};
    return offered;
}

// The settings are held by reference and must outlive this object. The catalog is kept alive by
// the shared pointer and must not be null, since the download step dereferences it.
OnboardingModel::OnboardingModel(AppSettings& settings, std::shared_ptr<ModelCatalogModel> catalog,
                                 QObject* parent)
    : QObject(parent), m_settings(settings), m_catalog(std::move(catalog)) {
    connect(m_catalog.get(), &ModelCatalogModel::stateChanged, this, &OnboardingModel::catalogChanged);
    connect(m_catalog.get(), &ModelCatalogModel::errorMessageChanged, this, &OnboardingModel::catalogChanged);
    load();
}

// The field is set before the signal, so a slot reading the property sees the new value. Stopping
// on equal values also ends loops between a view and its bound property. Field and value must have
// the same type, optional included, for T to be deduced.
template <typename T>
void OnboardingModel::assign(T& field, const T& value, void (OnboardingModel::*changed)()) {
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
}

void OnboardingModel::setLevel(CEFRLevel value) {
    assign(m_level, value, &OnboardingModel::levelChanged);
}
void OnboardingModel::setExplainsCorrections(bool value) {
    assign(m_explainsCorrections, value, &OnboardingModel::explainsCorrectionsChanged);
}
void OnboardingModel::setRemindsDaily(bool value) {
    assign(m_remindsDaily, value, &OnboardingModel::remindsDailyChanged);
}
void OnboardingModel::setChallengeMode(bool value) {
    assign(m_challengeMode, value, &OnboardingModel::challengeModeChanged);
}
// An empty value means the question is unanswered, which keeps canAdvance() false on the sharing
// step.
void OnboardingModel::setSharesCrashReports(std::optional<bool> value) {
    assign(m_sharesCrashReports, value, &OnboardingModel::sharesCrashReportsChanged);
}
void OnboardingModel::setSharesUsageStatistics(std::optional<bool> value) {
    assign(m_sharesUsageStatistics, value, &OnboardingModel::sharesUsageStatisticsChanged);
}
void OnboardingModel::setAccessGranted(bool value) {
    assign(m_isAccessGranted, value, &OnboardingModel::isAccessGrantedChanged);
}

// Replaces the current choices with the stored ones. The native language comes first because the
// filter below compares against it.
void OnboardingModel::load() {
    assign(m_nativeLanguage, m_settings.nativeLanguage(), &OnboardingModel::nativeLanguageChanged);
    // A hand-edited store may list the native language or one language twice: neither can be chosen here.
    std::vector<Language> learned;
    for (const LearnedLanguage& entry : m_settings.learnedLanguages())
        if (entry.language != m_nativeLanguage && std::ranges::find(learned, entry.language) == learned.end())
            learned.push_back(entry.language);
    assign(m_learnedLanguages, learned, &OnboardingModel::learnedLanguagesChanged);
    const auto& stored = m_settings.learnedLanguages();
    // The level shown belongs to the first language kept. With French as native and a store of
    // French, English B1, English C1, the list is English alone and the level B1. With no language
    // kept, it falls back to B2.
    const auto first = std::ranges::find_if(
        stored, [&](const LearnedLanguage& e) { return !learned.empty() && e.language == learned.front(); });
    setLevel(first != stored.end() ? first->level : CEFRLevel::b2);
    // A stored goal that matches no rhythm, such as 7, leaves the rhythm empty, and finish() then
    // keeps that goal.
    assign(m_rhythm, rhythmForGoal(m_settings.dailyGoal()), &OnboardingModel::rhythmChanged);
    setExplainsCorrections(m_settings.explainsCorrections());
    setRemindsDaily(m_settings.spacedRepetition());
    setChallengeMode(m_settings.challengeMode() != ChallengeMode::never);
    // Before the welcome has been seen, both sharing questions start unanswered, so the stored
    // defaults cannot pass for the user's choice.
    const bool seen = m_settings.hasSeenWelcome();
    setSharesCrashReports(seen ? std::optional(m_settings.sharesCrashReports()) : std::nullopt);
    setSharesUsageStatistics(seen ? std::optional(m_settings.sharesUsageStatistics()) : std::nullopt);
}

void OnboardingModel::restart() {
    assign(m_step, OnboardingStep::welcome, &OnboardingModel::stepChanged);
    assign(m_furthestStep, OnboardingStep::welcome, &OnboardingModel::furthestStepChanged);
    assign(m_isMovingBack, false, &OnboardingModel::isMovingBackChanged);
    assign(m_hasTriedShortcut, false, &OnboardingModel::hasTriedShortcutChanged);
    // Clearing this lets finish() store choices again on the next pass through the flow.
    assign(m_isFinished, false, &OnboardingModel::isFinishedChanged);
    load();
}

// Two steps wait for an answer and one for the model. The last step has no successor, so there the
// result serves finish() rather than a move.
bool OnboardingModel::canAdvance() const {
    switch (m_step) {
    case OnboardingStep::welcome:
    case OnboardingStep::access:
    case OnboardingStep::shortcut:
    case OnboardingStep::rhythm:
        return true;
    case OnboardingStep::languages:
        return !m_learnedLanguages.empty();
    case OnboardingStep::sharing:
        return m_sharesCrashReports.has_value() && m_sharesUsageStatistics.has_value();
    case OnboardingStep::download:
        return m_catalog->isReady();
    }
    return false;
}

void OnboardingModel::advance() {
    if (!canAdvance())
        return;
    // The direction is set before the step, so a slot on stepChanged already reads the right one.
    assign(m_isMovingBack, false, &OnboardingModel::isMovingBackChanged);
    if (const auto next = nextStep(m_step))
        assign(m_step, *next, &OnboardingModel::stepChanged);
    // The furthest step only grows until restart(), as back() leaves it alone. The comparison
    // needs the enumerators declared in the order of the flow.
    if (static_cast<int>(m_step) > static_cast<int>(m_furthestStep))
        assign(m_furthestStep, m_step, &OnboardingModel::furthestStepChanged);
}

// Needs no valid answers on the current step, unlike advance(); on the first step it does nothing.
void OnboardingModel::back() {
    const auto previous = previousStep(m_step);
    if (!previous)
        return;
    assign(m_isMovingBack, true, &OnboardingModel::isMovingBackChanged);
    assign(m_step, *previous, &OnboardingModel::stepChanged);
}

QString OnboardingModel::primaryTitle() const {
    // Access is optional: without it the button offers to do it later, and canAdvance() is true
    // either way.
    if (m_step == OnboardingStep::access)
        return m_isAccessGranted ? QStringLiteral("Continuer") : QStringLiteral("Plus tard");
    if (m_step == OnboardingStep::download) {
        if (m_catalog->isDownloading())
            return QStringLiteral("Téléchargement… %1 %").arg(Percent::whole(m_catalog->state().fraction));
        return QStringLiteral("Commencer");
    }
    return QStringLiteral("Continuer");
}

std::optional<QString> OnboardingModel::downloadHint() const {
    // The download step presents the state in full through download(), so the short hint is left
    // out there.
    if (m_step == OnboardingStep::welcome || m_step == OnboardingStep::download)
        return std::nullopt;
    const ModelInstallState& state = m_catalog->state();
    switch (state.kind) {
    case ModelInstallState::Kind::ready:
        return QStringLiteral("Modèle de langue prêt");
    case ModelInstallState::Kind::notInstalled:
        return std::nullopt;
    case ModelInstallState::Kind::downloading:
        return QStringLiteral("Modèle de langue · %1 %").arg(Percent::whole(state.fraction));
    }
    return std::nullopt;
}

// Keeps the rule that the native language is never among the learned ones. The former native
// language is not added to the list.
void OnboardingModel::pickNative(Language language) {
    assign(m_nativeLanguage, language, &OnboardingModel::nativeLanguageChanged);
    std::vector<Language> learned = m_learnedLanguages;
    std::erase(learned, language);
    setLearned(std::move(learned));
}

void OnboardingModel::toggleLearned(Language language) {
    if (language == m_nativeLanguage)
        return;
    // Edits a copy, because setLearned() must still find the old list in the member to notice a
    // change and compare the first entries.
    std::vector<Language> learned = m_learnedLanguages;
    if (isLearned(language))
        std::erase(learned, language);
    else
        learned.push_back(language);
    setLearned(std::move(learned));
}

bool OnboardingModel::isLearned(Language language) const {
    return std::ranges::find(m_learnedLanguages, language) != m_learnedLanguages.end();
}

// When the first language changes, the level follows it if the settings hold one; otherwise the
// current level stays. Removing English from English, Spanish loads the stored Spanish level.
// After an empty list, any first entry counts as a change.
void OnboardingModel::setLearned(std::vector<Language> languages) {
    const std::optional<Language> formerFirst =
        m_learnedLanguages.empty() ? std::nullopt : std::optional(m_learnedLanguages.front());
    assign(m_learnedLanguages, languages, &OnboardingModel::learnedLanguagesChanged);
    if (!m_learnedLanguages.empty() && m_learnedLanguages.front() != formerFirst)
        if (const auto stored = m_settings.level(m_learnedLanguages.front()))
            setLevel(*stored);
}

// The name is lowercased because French writes language names in lower case within a sentence.
std::optional<QString> OnboardingModel::levelTitle() const {
    if (m_learnedLanguages.empty())
        return std::nullopt;
    return QStringLiteral("Mon niveau en ") + displayName(m_learnedLanguages.front()).toLower();
}

void OnboardingModel::chooseRhythm(DailyRhythm rhythm) {
    // The explicit optional gives both arguments of assign() the same type.
    assign(m_rhythm, std::optional(rhythm), &OnboardingModel::rhythmChanged);
}

bool OnboardingModel::interceptsShortcut() const {
    return m_step == OnboardingStep::shortcut && !m_isFinished;
}

void OnboardingModel::tryShortcut() {
    if (interceptsShortcut())
        assign(m_hasTriedShortcut, true, &OnboardingModel::hasTriedShortcutChanged);
}

// Built anew on each call, so a view should read it again after catalogChanged.
OnboardingDownload OnboardingModel::download() const {
    return OnboardingDownload::of(m_catalog->state(), m_catalog->model(), m_catalog->errorMessage(),
                                  m_catalog->errorAdvice());
}

void OnboardingModel::retryDownload() {
    m_catalog->startInstall();
}

QString OnboardingModel::languagesSummary() const {
    QStringList names;
    for (const Language language : m_learnedLanguages)
        names.append(displayName(language));
    return displayName(m_nativeLanguage) + QStringLiteral(" → ") +
           (names.isEmpty() ? QStringLiteral("aucune") : names.join(QStringLiteral(", ")));
}

QString OnboardingModel::goalSummary() const {
    // Without a chosen rhythm, the stored goal is shown, which is also the one finish() leaves in
    // place.
    const int dailyGoal = m_rhythm ? goal(*m_rhythm) : m_settings.dailyGoal();
    return QStringLiteral("%1 corrections / jour").arg(dailyGoal);
}

// An unanswered question reads as off, the same value finish() would store for it.
QString OnboardingModel::sharingSummary() const {
    return QStringLiteral("Rapports de crash : ") +
           (m_sharesCrashReports.value_or(false) ? QStringLiteral("activés") : QStringLiteral("désactivés")) +
           QStringLiteral(" · Statistiques : ") +
           (m_sharesUsageStatistics.value_or(false) ? QStringLiteral("activées")
                                                    : QStringLiteral("désactivées")) +
           QStringLiteral(". Modifiable dans Réglages › Confidentialité.");
}

// Filled by position: the order must match the summary's own. The last five values are all bool,
// so swapping two of them would still compile.
TelemetryEvent::OnboardingSummary OnboardingModel::telemetrySummary() const {
    return {m_isFinished,          m_furthestStep, m_isAccessGranted, m_hasTriedShortcut,
            m_explainsCorrections, m_remindsDaily, m_challengeMode};
}

// Keeps the given language if it is learned, or if nothing is learned; otherwise takes the first
// learned one.
Language OnboardingModel::target(Language keeping) const {
    if (isLearned(keeping) || m_learnedLanguages.empty())
        return keeping;
    return m_learnedLanguages.front();
}

void OnboardingModel::finish() {
    if (m_step != OnboardingStep::download || !canAdvance() || m_isFinished)
        return;
    // Former levels, first occurrence winning, so re-added languages keep theirs.
    std::map<Language, CEFRLevel> formerLevels;
    for (const LearnedLanguage& entry : m_settings.learnedLanguages())
        formerLevels.try_emplace(entry.language, entry.level);

    m_settings.setNativeLanguage(m_nativeLanguage);
    // The list is copied before the loop, since removing entries while iterating over the stored
    // list could invalidate the iteration.
    const std::vector<LearnedLanguage> remaining = m_settings.learnedLanguages();
    for (const LearnedLanguage& entry : remaining)
        m_settings.removeLearnedLanguage(entry.language);
    for (std::size_t i = 0; i < m_learnedLanguages.size(); ++i) {
        const Language language = m_learnedLanguages[i];
        const auto former = formerLevels.find(language);
        // The first language takes the level chosen in the flow, the others keep their former one,
        // and new ones get the chosen level. With former English B1 and Spanish C1, choosing B2
        // for English, Spanish, German stores B2, C1, B2.
        const CEFRLevel level = (i == 0 || former == formerLevels.end()) ? m_level : former->second;
        m_settings.addLearnedLanguage(language, level);
    }
    m_settings.setTargetLanguage(target(m_settings.targetLanguage()));
    if (m_rhythm)
        m_settings.setDailyGoal(goal(*m_rhythm));
    m_settings.setExplainsCorrections(m_explainsCorrections);
    m_settings.setSpacedRepetition(m_remindsDaily);
    // The flow knows only on and off, while the setting is a mode. Writing only when on or off
    // differs keeps the exact stored mode otherwise.
    if (m_challengeMode != (m_settings.challengeMode() != ChallengeMode::never))
        m_settings.setChallengeMode(m_challengeMode ? ChallengeMode::repeated : ChallengeMode::never);
    m_settings.setSharesCrashReports(m_sharesCrashReports.value_or(false));
    m_settings.setSharesUsageStatistics(m_sharesUsageStatistics.value_or(false));
    m_settings.setHasSeenWelcome(true);
    // Set last, so a slot on isFinishedChanged finds every setting already stored.
    assign(m_isFinished, true, &OnboardingModel::isFinishedChanged);
}

// From then on load() fills the sharing answers from the settings instead of leaving them open.
void OnboardingModel::dismiss() {
    m_settings.setHasSeenWelcome(true);
}

} // namespace corvane
