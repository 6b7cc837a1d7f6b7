/*
 * Loads the settings from the store into fields once, then keeps fields and store in step. Most
 * setters go through assign, which updates the field, writes it and signals only if the value
 * differs. Lists are stored as JSON arrays and read back whole or not at all. Some settings depend
 * on each other: a new native language can change the learned and target languages, and crash
 * report sharing carries its start date. The constructor reads without writing or signalling, so
 * defaults stay out of the store until a setter runs.
 */
#include "kit/settings/AppSettings.h"

#include "kit/app/Log.h"
#include "kit/app/ReferenceDate.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace corvane {

namespace {

QString key(SettingsKey k) { return rawValue(k); }

// Decodes a JSON array whose every element must decode; a failure names the reason.
template <typename T, typename Decode>
std::optional<std::vector<T>> loadJSON(const SettingsStore& store, SettingsKey k, Decode decode) {
    // An absent key is the normal state of a setting never written, so it returns without a log
    // entry; only data that is present but unreadable is reported.
    const auto data = store.data(key(k));
    if (!data)
        return std::nullopt;
    // Doubles as the success flag: it stays empty unless one of the checks below fails.
    QString failure;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    std::vector<T> out;
    if (error.error != QJsonParseError::NoError) {
        failure = error.errorString();
    } else if (!document.isArray()) {
        failure = QStringLiteral("not a JSON array");
    } else {
        const QJsonArray array = document.array();
        for (qsizetype i = 0; i < array.size(); ++i) {
            auto element = decode(array.at(i));
            if (!element) {
                failure = QStringLiteral("element %1 cannot be decoded").arg(i);
                // One bad element rejects the whole list. With three elements and the second
                // undecodable, the reason names element 1 and the caller uses its default, not a
                // list of one.
                break;
            }
            out.push_back(*element);
        }
    }
    if (!failure.isEmpty()) {
        qCCritical(lcApp, "Setting %s unreadable, default restored: %s", qPrintable(key(k)), qPrintable(failure));
        return std::nullopt;
    }
    // A stored "[]" comes back as an empty vector, not as nothing, so a list the user emptied
    // stays empty at the next start.
    return out;
}

// The counterpart of loadJSON: what toJson writes for an element must be accepted by the decode
// function passed there, or the next start drops the whole list.
template <typename T> QByteArray encodeJSON(const std::vector<T>& list) {
    QJsonArray array;
    for (const T& element : list)
        array.append(element.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

// Used only when no readable list is stored, and never merged into one. An entry added here
// therefore does not reach a user whose own list is already saved.
std::vector<ExcludedApp> AppSettings::defaultExcludedApps() {
    // Synthetic copy and paste would interrupt the program running in a terminal; the keyring
    // application holds secrets. Identified by their WM_CLASS class, compared without case.
    return {
        {QStringLiteral("Gnome-terminal"), QStringLiteral("Terminal")},
        {QStringLiteral("org.gnome.Console"), QStringLiteral("Console")},
        {QStringLiteral("konsole"), QStringLiteral("Konsole")},
        {QStringLiteral("Xfce4-terminal"), QStringLiteral("Terminal Xfce")},
        {QStringLiteral("XTerm"), QStringLiteral("XTerm")},
        {QStringLiteral("kitty"), QStringLiteral("kitty")},
        {QStringLiteral("Alacritty"), QStringLiteral("Alacritty")},
        {QStringLiteral("Tilix"), QStringLiteral("Tilix")},
        {QStringLiteral("Seahorse"), QStringLiteral("Mots de passe et clés")},
    };
}

// The clock can be replaced by the caller; without one, the current UTC time is used.
AppSettings::AppSettings(std::shared_ptr<SettingsStore> store, Clock now, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_now(now ? std::move(now) : [] {
          return QDateTime::currentDateTimeUtc();
      }) {
    const SettingsStore& s = *m_store;
    // The fallback applies only when the store gives no boolean; a stored false is kept even where
    // the default is true.
    const auto boolOr = [&](SettingsKey k, bool fallbackValue) { return s.boolean(key(k)).value_or(fallbackValue); };
    const auto text = [&](SettingsKey k) { return s.string(key(k)); };
    // Dates are stored as a number of seconds and converted back here; writeDate does the reverse,
    // so both must use the same reference date.
    const auto date = [&](SettingsKey k) -> std::optional<QDateTime> {
        if (const auto seconds = s.number(key(k)))
            return instantFromReferenceSeconds(*seconds);
        return std::nullopt;
    };

    m_launchesAtLogin = boolOr(SettingsKey::launchesAtLogin, false);
    m_showsMenuBarIcon = boolOr(SettingsKey::showsMenuBarIcon, true);
    m_panelPosition = fromPersisted<PanelPosition>(text(SettingsKey::panelPosition));
    m_animationLevel = fromPersisted<AnimationLevel>(text(SettingsKey::animationLevel));
    m_soundsEnabled = boolOr(SettingsKey::soundsEnabled, false);
    m_panelTheme = fromPersisted<PanelTheme>(text(SettingsKey::panelTheme));
    m_checksForUpdatesAutomatically = boolOr(SettingsKey::checksForUpdatesAutomatically, true);
    m_takesSentenceUnderCursor = boolOr(SettingsKey::takesSentenceUnderCursor, true);
    m_showsContextMenu = boolOr(SettingsKey::showsContextMenu, true);
    m_nativeLanguage = fromRawValue<Language>(text(SettingsKey::nativeLanguage).value_or(QString()))
                           .value_or(Language::french);
    m_targetLanguage = fromRawValue<Language>(text(SettingsKey::targetLanguage).value_or(QString()))
                           .value_or(Language::english);
    m_englishVariant = fromPersisted<EnglishVariant>(text(SettingsKey::englishVariant));
    m_detectsLanguage = boolOr(SettingsKey::detectsLanguage, true);
    // English at B2 is assumed only when the list is missing or unreadable. A stored empty list
    // means that no language is being learned.
    m_learnedLanguages = loadJSON<LearnedLanguage>(s, SettingsKey::learnedLanguages, LearnedLanguage::fromJson)
                             .value_or(std::vector{LearnedLanguage{Language::english, CEFRLevel::b2}});
    m_explainsCorrections = boolOr(SettingsKey::explainsCorrections, true);
    m_detailLevel = fromPersisted<DetailLevel>(text(SettingsKey::detailLevel));
    // The older boolean key is read first and gives always or never. The newer key then overrides
    // it, but only if its text names a known mode; otherwise the older answer stands.
    m_challengeMode = boolOr(SettingsKey::challengeMode, false) ? ChallengeMode::always : ChallengeMode::never;
    if (const auto choice = text(SettingsKey::challengeChoice))
        if (const auto mode = fromRawValue<ChallengeMode>(*choice))
            m_challengeMode = *mode;
    m_addsRepeatedMistakesToReviews = boolOr(SettingsKey::addsRepeatedMistakesToReviews, true);
    // Clamped as a 64-bit number before the cast, so a huge stored value cannot wrap around: 50
    // becomes 20 and 0 becomes 1. Without a stored goal the field keeps its initial value.
    if (const auto goal = s.integer(key(SettingsKey::dailyGoal)))
        m_dailyGoal = static_cast<int>(std::clamp<qint64>(*goal, dailyGoalMin, dailyGoalMax));
    m_spacedRepetition = boolOr(SettingsKey::spacedRepetition, true);
    m_reminderTime = fromPersisted<ReminderTime>(text(SettingsKey::reminderTime));
    m_protectsWeekend = boolOr(SettingsKey::protectsWeekend, false);
    m_ignoresSecureFields = boolOr(SettingsKey::ignoresSecureFields, true);
    m_excludedApps = loadJSON<ExcludedApp>(s, SettingsKey::excludedApps, ExcludedApp::fromJson)
                         .value_or(defaultExcludedApps());
    m_historyRetention = fromPersisted<HistoryRetention>(text(SettingsKey::historyRetention));
    m_sharesCrashReports = boolOr(SettingsKey::sharesCrashReports, false);
    m_crashReportsSharedSince = date(SettingsKey::crashReportsSharedSince);
    // Sharing that is on without a stored date counts from now, so after loading an enabled
    // sharing has a start date.
    if (!m_crashReportsSharedSince && m_sharesCrashReports)
        m_crashReportsSharedSince = m_now();
    m_sharesUsageStatistics = boolOr(SettingsKey::sharesUsageStatistics, false);
    m_lastLevelReview = date(SettingsKey::lastLevelReview);
    m_hasSeenWelcome = boolOr(SettingsKey::hasSeenWelcome, false);
}

// The comparison must come before the assignment, and the assignment before write, since the list
// savers serialize the field itself and not the value passed in. The signal comes last, so a slot
// that reads the getter or the store finds the new value. The write happens even without a change,
// which puts a default the user confirms into the store.
template <typename T, typename Write>
void AppSettings::assign(T& field, const T& value, void (AppSettings::*changed)(), Write write) {
    const bool differs = !(field == value);
    field = value;
    write();
    if (differs)
        Q_EMIT(this->*changed)();
}

void AppSettings::writeBool(SettingsKey k, bool value) { m_store->set(key(k), value); }

template <RawEnum E> void AppSettings::writeEnum(SettingsKey k, E value) { m_store->set(key(k), rawValue(value)); }

// No date removes the key instead of storing a special number, so the next start reads it as
// nothing again.
void AppSettings::writeDate(SettingsKey k, const std::optional<QDateTime>& value) {
    if (value)
        m_store->set(key(k), referenceSeconds(*value));
    else
        m_store->remove(key(k));
}

void AppSettings::saveLearnedLanguages() {
    m_store->set(key(SettingsKey::learnedLanguages), encodeJSON(m_learnedLanguages));
}

void AppSettings::saveExcludedApps() { m_store->set(key(SettingsKey::excludedApps), encodeJSON(m_excludedApps)); }

// The field, the signal and the SettingsKey entry are all derived from the second argument, so the
// three must share that spelling. A mismatch fails to compile.
#define CORVANE_BOOL_SETTER(Name, name)                                                                     \
    void AppSettings::set##Name(bool value) {                                                              \
        assign(m_##name, value, &AppSettings::name##Changed, [&] { writeBool(SettingsKey::name, value); }); \
    }
// Same naming rule as the boolean macro, with the enum stored through rawValue. Renaming a raw
// value would therefore make already stored choices unrecognizable.
#define CORVANE_ENUM_SETTER(Name, name, Type)                                                               \
    void AppSettings::set##Name(Type value) {                                                              \
        assign(m_##name, value, &AppSettings::name##Changed, [&] { writeEnum(SettingsKey::name, value); }); \
    }

// Settings that clamp, store lists or dates, or touch another setting are not in this table; they
// have setters written out below.
CORVANE_BOOL_SETTER(LaunchesAtLogin, launchesAtLogin)
CORVANE_BOOL_SETTER(ShowsMenuBarIcon, showsMenuBarIcon)
CORVANE_ENUM_SETTER(PanelPosition, panelPosition, PanelPosition)
CORVANE_ENUM_SETTER(AnimationLevel, animationLevel, AnimationLevel)
CORVANE_BOOL_SETTER(SoundsEnabled, soundsEnabled)
CORVANE_ENUM_SETTER(PanelTheme, panelTheme, PanelTheme)
CORVANE_BOOL_SETTER(ChecksForUpdatesAutomatically, checksForUpdatesAutomatically)
CORVANE_BOOL_SETTER(TakesSentenceUnderCursor, takesSentenceUnderCursor)
CORVANE_BOOL_SETTER(ShowsContextMenu, showsContextMenu)
CORVANE_ENUM_SETTER(TargetLanguage, targetLanguage, Language)
CORVANE_ENUM_SETTER(EnglishVariant, englishVariant, EnglishVariant)
CORVANE_BOOL_SETTER(DetectsLanguage, detectsLanguage)
CORVANE_BOOL_SETTER(ExplainsCorrections, explainsCorrections)
CORVANE_ENUM_SETTER(DetailLevel, detailLevel, DetailLevel)
CORVANE_BOOL_SETTER(AddsRepeatedMistakesToReviews, addsRepeatedMistakesToReviews)
CORVANE_BOOL_SETTER(SpacedRepetition, spacedRepetition)
CORVANE_ENUM_SETTER(ReminderTime, reminderTime, ReminderTime)
CORVANE_BOOL_SETTER(ProtectsWeekend, protectsWeekend)
CORVANE_BOOL_SETTER(IgnoresSecureFields, ignoresSecureFields)
CORVANE_ENUM_SETTER(HistoryRetention, historyRetention, HistoryRetention)
CORVANE_BOOL_SETTER(SharesUsageStatistics, sharesUsageStatistics)
CORVANE_BOOL_SETTER(HasSeenWelcome, hasSeenWelcome)
#undef CORVANE_BOOL_SETTER
#undef CORVANE_ENUM_SETTER

void AppSettings::setChallengeMode(ChallengeMode value) {
    // The legacy "challengeMode" key is only ever read.
    assign(m_challengeMode, value, &AppSettings::challengeModeChanged,
           [&] { writeEnum(SettingsKey::challengeChoice, value); });
}

void AppSettings::setDailyGoal(int value) {
    // The bounded value is what gets compared and stored. With a goal of 20, asking for 25 writes
    // 20 again and sends no signal.
    const int bounded = std::clamp(value, dailyGoalMin, dailyGoalMax);
    assign(m_dailyGoal, bounded, &AppSettings::dailyGoalChanged,
           [&] { m_store->set(key(SettingsKey::dailyGoal), static_cast<qint64>(bounded)); });
}

void AppSettings::setLearnedLanguages(const std::vector<LearnedLanguage>& value) {
    assign(m_learnedLanguages, value, &AppSettings::learnedLanguagesChanged, [&] { saveLearnedLanguages(); });
}

void AppSettings::setExcludedApps(const std::vector<ExcludedApp>& value) {
    assign(m_excludedApps, value, &AppSettings::excludedAppsChanged, [&] { saveExcludedApps(); });
}

void AppSettings::setCrashReportsSharedSince(const std::optional<QDateTime>& value) {
    assign(m_crashReportsSharedSince, value, &AppSettings::crashReportsSharedSinceChanged,
           [&] { writeDate(SettingsKey::crashReportsSharedSince, value); });
}

void AppSettings::setLastLevelReview(const std::optional<QDateTime>& value) {
    assign(m_lastLevelReview, value, &AppSettings::lastLevelReviewChanged,
           [&] { writeDate(SettingsKey::lastLevelReview, value); });
}

// Written out instead of using assign because the start date must be settled before listeners hear
// of the change.
void AppSettings::setSharesCrashReports(bool value) {
    const bool before = m_sharesCrashReports;
    const bool differs = before != value;
    m_sharesCrashReports = value;
    writeBool(SettingsKey::sharesCrashReports, value);
    // Only a real change touches the date: turning sharing on stamps it, turning it off clears it,
    // and confirming true again keeps the first date. This runs before sharesCrashReportsChanged,
    // whose slots can then read the matching date.
    if (differs)
        setCrashReportsSharedSince(value ? std::optional<QDateTime>(m_now()) : std::nullopt);
    if (differs)
        Q_EMIT sharesCrashReportsChanged();
}

// The clean-up below runs even when the language is the current one, so setting it again also
// repairs lists that conflict with it. nativeLanguageChanged comes last, once the learned and
// target languages have settled.
void AppSettings::setNativeLanguage(Language value) {
    const bool differs = m_nativeLanguage != value;
    m_nativeLanguage = value;
    writeEnum(SettingsKey::nativeLanguage, value);

    // One's own language is not a language one learns, nor one to translate into.
    const auto learnsIt = [value](const LearnedLanguage& l) { return l.language == value; };
    if (std::any_of(m_learnedLanguages.begin(), m_learnedLanguages.end(), learnsIt)) {
        std::erase_if(m_learnedLanguages, learnsIt);
        saveLearnedLanguages();
        Q_EMIT learnedLanguagesChanged();
    }
    if (m_targetLanguage == value) {
        // The target moves to the first language still learned. If none is left, it becomes
        // English, or French when English is now the native language. From French with only
        // English learned and targeted, switching to English empties the list and gives French.
        // Had Spanish been learned too, the target would be Spanish. The removal above must
        // therefore come first, or the language just dropped could be chosen again.
        Language target = value == Language::english ? Language::french : Language::english;
        if (!m_learnedLanguages.empty())
            target = m_learnedLanguages.front().language;
        setTargetLanguage(target);
    }
    if (differs)
        Q_EMIT nativeLanguageChanged();
}

AssistContext AppSettings::assistContext() const {
    std::optional<CEFRLevel> firstLevel;
    if (!m_learnedLanguages.empty())
        firstLevel = m_learnedLanguages.front().level;
    // Filled by position, so the arguments must follow the field order of AssistContext. The level
    // stays empty when nothing is learned.
    return AssistContext{m_nativeLanguage, m_englishVariant, firstLevel, m_detailLevel, m_explainsCorrections};
}

LearningPreferences AppSettings::learningPreferences() const {
    return LearningPreferences{m_dailyGoal, m_spacedRepetition, m_protectsWeekend, m_addsRepeatedMistakesToReviews};
}

std::vector<Language> AppSettings::learnableLanguages() const {
    std::vector<Language> out;
    // The test is whether a level exists, not which one, so a learned language is left out
    // whatever its level.
    for (Language language : allCases<Language>())
        if (language != m_nativeLanguage && !level(language))
            out.push_back(language);
    return out;
}

std::optional<CEFRLevel> AppSettings::level(Language language) const {
    for (const LearnedLanguage& learned : m_learnedLanguages)
        if (learned.language == language)
            return learned.level;
    return std::nullopt;
}

void AppSettings::addLearnedLanguage(Language language, CEFRLevel level) {
    const auto learnable = learnableLanguages();
    // The native language and those already learned are refused silently, with no write and no
    // signal.
    if (std::find(learnable.begin(), learnable.end(), language) == learnable.end())
        return;
    // Appended at the end, so the first language, which gives the profile its level, changes only
    // if the list was empty.
    m_learnedLanguages.push_back({language, level});
    saveLearnedLanguages();
    Q_EMIT learnedLanguagesChanged();
}

void AppSettings::removeLearnedLanguage(Language language) {
    std::erase_if(m_learnedLanguages, [language](const LearnedLanguage& l) { return l.language == language; });
    saveLearnedLanguages();
    Q_EMIT learnedLanguagesChanged();
}

void AppSettings::setLevel(CEFRLevel level, Language language) {
    // Works on a copy so that assign can compare the old list with the new one. A language not in
    // the list, or a level already set, leaves both equal and sends no signal.
    auto list = m_learnedLanguages;
    for (LearnedLanguage& learned : list)
        if (learned.language == language)
            learned = LearnedLanguage{language, level};
    setLearnedLanguages(list);
}

bool AppSettings::isExcluded(const std::optional<QString>& bundleID) const {
    if (!bundleID)
        return false;
    return std::any_of(m_excludedApps.begin(), m_excludedApps.end(), [&](const ExcludedApp& app) {
        // Case is ignored, so "KITTY" matches the entry "kitty".
        return app.bundleID.compare(*bundleID, Qt::CaseInsensitive) == 0;
    });
}

void AppSettings::exclude(const ExcludedApp& app) {
    // An entry whose identifier differs only in case counts as present, and the existing one keeps
    // its name.
    if (isExcluded(app.bundleID))
        return;
    m_excludedApps.push_back(app);
    saveExcludedApps();
    Q_EMIT excludedAppsChanged();
}

void AppSettings::removeExclusion(const QString& bundleID) {
    // The identifier is matched exactly, case included, so it has to be passed as excludedApps()
    // gives it.
    std::erase_if(m_excludedApps, [&](const ExcludedApp& app) { return app.bundleID == bundleID; });
    saveExcludedApps();
    Q_EMIT excludedAppsChanged();
}

} // namespace corvane
