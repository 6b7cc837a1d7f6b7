#include "kit/telemetry/TelemetryEvent.h"

#include "kit/models/DetailLevel.h"
#include "kit/models/EnglishVariant.h"
#include "kit/models/LLMModel.h"
#include "kit/telemetry/TelemetrySummary.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

using Props = QMap<QString, QString>;

// Properties as comparable text: flags "true"/"false", counts in digits, words as written.
Props text(const TelemetryEvent::Properties& properties) {
    Props out;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QJsonValue v = it.value().wireValue();
        out.insert(it.key(), v.isBool()     ? (v.toBool() ? "true" : "false")
                             : v.isString() ? v.toString()
                                            : QString::number(v.toInteger()));
    }
    return out;
}

TEST(TelemetryEvent, AssistUsedCarriesOnlyThePropertiesThatApply) {
    using S = TelemetryEvent::AssistSummary;
    using U = TelemetryEvent::Use;
    struct Case {
        S summary;
        Props expected;
    };
    const Case cases[] = {
        {S{WritingMode::translate,
           U::replaced,
           PanelFormat::paragraph,
           Language::french,
           Language::english,
           {},
           false},
         {{"mode", "translate"},
          {"use", "replaced"},
          {"format", "paragraph"},
          {"challenge", "false"},
          {"language", "fr"},
          {"target_language", "en"}}},
        {S{WritingMode::correct, U::copied, PanelFormat::long_, Language::german, {}, 3, true},
         {{"mode", "correct"},
          {"use", "copied"},
          {"format", "long"},
          {"challenge", "true"},
          {"language", "de"},
          {"changes", "3"}}},
        // No language: no key at all, never an empty value.
        {S{WritingMode::rephrase, U::confirmed, PanelFormat::sentence, {}, {}, {}, false},
         {{"mode", "rephrase"}, {"use", "confirmed"}, {"format", "sentence"}, {"challenge", "false"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(TelemetryEvent::assistUsed(c.summary).properties()), c.expected);
}

TEST(TelemetryEvent, EveryErrorGivesTheReasonOfTheSameNameAndNothingItCarries) {
    const CorvaneError errors[] = {
        CorvaneError::selectionTooLong(4000),
        CorvaneError::excludedApp("Secret Notes"),
        CorvaneError::modelNotInstalled("Model X"),
        CorvaneError::modelLoadFailed("/home/me/file"),
        CorvaneError::modelDownloadFailed("x"),
        CorvaneError::generationFailed("y"),
        CorvaneError::storageFailed("z"),
        CorvaneError::emptySelection(),
        CorvaneError::secureField(),
        CorvaneError::accessibilityDenied(),
        CorvaneError::replacementFailed(),
        CorvaneError::malformedResponse(),
    };
    QSet<TelemetryEvent::FailureReason> seen;
    for (const CorvaneError& error : errors) {
        const auto reason = telemetryReason(error);
        seen.insert(reason);
        // camelCase case name -> snake_case raw value
        QString snake = QString::fromLatin1(kindName(error.kind()));
        snake.replace(QRegularExpression("([A-Z])"), "_\\1");
        EXPECT_EQ(rawValue(reason), snake.toLower());

        const QJsonObject wire =
            TelemetryEvent::assistFailed(WritingMode::correct, reason).wireProperties(TelemetrySource::app);
        EXPECT_EQ(wire.keys(), (QStringList{"mode", "model", "reason", "source"}));
        const QString sent = QString::fromUtf8(QJsonDocument(wire).toJson());
        EXPECT_FALSE(sent.contains("Secret") || sent.contains("4000") || sent.contains("/home"))
            << sent.toStdString();
    }
    EXPECT_EQ(seen.size(), 12);
}

TEST(TelemetryEvent, OtherEventsProperties) {
    const TelemetryEvent::OnboardingSummary onboarding{true, OnboardingStep::rhythm, true, false, true, false,
                                                       true};
    EXPECT_EQ(text(TelemetryEvent::onboardingEnded(onboarding).properties()),
              (Props{{"finished", "true"},
                     {"last_step", "rhythm"},
                     {"access_granted", "true"},
                     {"tried_shortcut", "false"},
                     {"explains_corrections", "true"},
                     {"daily_review", "false"},
                     {"challenge_chosen", "true"}}));
    EXPECT_EQ(text(TelemetryEvent::assistStarted(WritingMode::translate, TelemetryEvent::Entry::contextMenu)
                       .properties()),
              (Props{{"mode", "translate"}, {"entry", "context_menu"}}));
    EXPECT_EQ(text(TelemetryEvent::modelDownloadEnded(TelemetryEvent::DownloadOutcome::failed).properties()),
              (Props{{"outcome", "failed"}}));
}

TEST(TelemetryEvent, NamesAndTitles) {
    EXPECT_EQ(TelemetryEvent::names(),
              (QSet<QString>{"app_launched", "onboarding_ended", "assist_started", "assist_used",
                             "assist_failed", "model_download_ended"}));
    EXPECT_EQ(TelemetryEvent::assistStarted(WritingMode::correct, TelemetryEvent::Entry::shortcut).name(),
              "assist_started");
    EXPECT_EQ(TelemetryEvent::title("assist_used"), "Résultat utilisé");
    EXPECT_EQ(TelemetryEvent::title("onboarding_ended"), "Fin de l'onboarding");
    EXPECT_EQ(TelemetryEvent::title("$exception"), "Rapport de crash");
    EXPECT_EQ(TelemetryEvent::title("$identify"), "$identify");
}

// The settings accessors the summary reads, with their own small choice enumerations.
enum class Choice { first, second };
} // namespace

template <> struct corvane::RawEnumCases<Choice> {
    static constexpr std::array<RawEnumCase<Choice>, 2> cases{
        {{Choice::first, u"first"}, {Choice::second, u"second"}}};
};

namespace {

struct FakeSettings {
    QList<LearnedLanguage> learned;
    bool explainsCorrections() const { return true; }
    DetailLevel detailLevel() const { return DetailLevel::short_; }
    Choice challengeMode() const { return Choice::second; }
    bool addsRepeatedMistakesToReviews() const { return false; }
    int dailyGoal() const { return 5; }
    bool spacedRepetition() const { return true; }
    Choice reminderTime() const { return Choice::first; }
    bool protectsWeekend() const { return false; }
    Language nativeLanguage() const { return Language::french; }
    Language targetLanguage() const { return Language::english; }
    QList<LearnedLanguage> learnedLanguages() const { return learned; }
    EnglishVariant englishVariant() const { return EnglishVariant::uk; }
    bool detectsLanguage() const { return true; }
    Choice panelTheme() const { return Choice::first; }
    Choice panelPosition() const { return Choice::first; }
    Choice animationLevel() const { return Choice::first; }
    bool soundsEnabled() const { return true; }
    bool launchesAtLogin() const { return false; }
    bool showsMenuBarIcon() const { return true; }
    bool showsContextMenu() const { return true; }
    bool takesSentenceUnderCursor() const { return true; }
    bool ignoresSecureFields() const { return true; }
    QStringList excludedApps() const { return {"org.secret.App", "com.other"}; }
    Choice historyRetention() const { return Choice::second; }
};

TEST(TelemetryEvent, LaunchReportSummarisesTheSettingsWithoutNames) {
    FakeSettings settings{{{Language::english, CEFRLevel::b2}, {Language::german, CEFRLevel::a1}}};
    const auto summary = telemetrySummary(settings);
    const Props props = text(summary.values);
    EXPECT_EQ(props.size(), 25);
    EXPECT_EQ(props["learned_languages"], "de,en");
    EXPECT_EQ(props["level"], "b2"); // the first learned language, not the first sorted
    EXPECT_EQ(props["excluded_apps"], "2");
    EXPECT_EQ(props["detail_level"], "short");
    EXPECT_EQ(props["english_variant"], "uk");
    EXPECT_EQ(props["daily_goal"], "5");

    const QJsonObject wire = TelemetryEvent::appLaunched(summary).wireProperties(TelemetrySource::liveTest);
    EXPECT_EQ(wire.size(), 27);
    EXPECT_EQ(wire["source"], "live_test");
    EXPECT_EQ(wire["model"], LLMModelCatalog::main().id);
    EXPECT_FALSE(QJsonDocument(wire).toJson().contains("secret"));

    settings.learned.clear();
    const Props none = text(telemetrySummary(settings).values);
    EXPECT_EQ(none["learned_languages"], "");
    EXPECT_EQ(none["level"], "none");
}

} // namespace
