/*
 * Builds telemetry events from fixed inputs and compares their names and properties with literal
 * expectations. Typed property values are first flattened to text, so one map comparison catches a
 * missing key, an extra key and a wrong value alike. Two layers are looked at: properties() gives
 * what the event itself holds, and wireProperties() adds the source and the model to it. The
 * launch report takes a longer path, from settings on an in-memory store with a frozen clock,
 * through telemetrySummary, into an event.
 */
#include "kit/telemetry/TelemetryEvent.h"

#include "kit/models/LLMModel.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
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
        // Booleans and strings are told apart first, because what is left goes through
        // toInteger(), which gives 0 for a value that is not a whole number. A property of a new
        // kind would therefore show up here as "0" rather than fail.
        out.insert(it.key(), v.isBool()     ? (v.toBool() ? "true" : "false")
                             : v.isString() ? v.toString()
                                            : QString::number(v.toInteger()));
    }
    return out;
}

// The whole map is compared, so an optional field that is unset must leave no key behind. The
// three rows differ in which of the two languages and the change count are set.
TEST(TelemetryEvent, AssistUsedCarriesOnlyThePropertiesThatApply) {
    using S = TelemetryEvent::AssistSummary;
    using U = TelemetryEvent::Use;
    struct Case {
        S summary;
        Props expected;
    };
    // The summaries are filled by position: mode, use, format, language, target language, changes,
    // challenge. In the first row the empty sixth field is the change count, so "changes" is
    // absent, while french and english become "fr" and "en". In the second the target language is
    // empty and the count 3 is sent as "3". The challenge flag is not optional and is sent even
    // when false.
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

// Ties three things together: the kind name of an error, the raw value of its reason, and the
// absence of the error's own payload from what is sent.
TEST(TelemetryEvent, EveryErrorGivesTheReasonOfTheSameNameAndNothingItCarries) {
    // The first seven errors are built with a payload, the last five without. The list is written
    // by hand, so a new kind of error has to be added here, and the count at the end of the test
    // raised with it.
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
    // Collects the reasons so that two errors mapped to the same one are noticed: a duplicate
    // would leave the set smaller than the list.
    QSet<TelemetryEvent::FailureReason> seen;
    for (const CorvaneError& error : errors) {
        const auto reason = telemetryReason(error);
        seen.insert(reason);
        // camelCase case name -> snake_case raw value
        QString snake = QString::fromLatin1(kindName(error.kind()));
        // Each capital gets an underscore before it while the capitals can still be seen, and
        // lowering comes last. For example selectionTooLong becomes selection_Too_Long, then
        // selection_too_long. Lowering first would leave nothing for the pattern to find.
        snake.replace(QRegularExpression("([A-Z])"), "_\\1");
        EXPECT_EQ(rawValue(reason), snake.toLower());

        const QJsonObject wire =
            TelemetryEvent::assistFailed(WritingMode::correct, reason).wireProperties(TelemetrySource::app);
        // QJsonObject returns its keys sorted, so the expected list has to be in alphabetical
        // order too. An added property would break this line even if its value were harmless.
        EXPECT_EQ(wire.keys(), (QStringList{"mode", "model", "reason", "source"}));
        const QString sent = QString::fromUtf8(QJsonDocument(wire).toJson());
        // Searches the whole serialised JSON rather than single values, so a payload would be
        // found under whatever key it travelled. The three fragments come from the excluded app
        // name, the length limit and the model path given above.
        EXPECT_FALSE(sent.contains("Secret") || sent.contains("4000") || sent.contains("/home"))
            << sent.toStdString();
    }
    EXPECT_EQ(seen.size(), 12);
}

TEST(TelemetryEvent, OtherEventsProperties) {
    // The booleans are passed by position and alternate true and false after the step, so swapping
    // two neighbouring ones changes the expected map.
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
    // A name without a title of its own comes back unchanged.
    EXPECT_EQ(TelemetryEvent::title("$identify"), "$identify");
}

// Follows the settings into the report and checks that lists of apps and languages are reduced to
// counts and codes before they reach the wire.
TEST(TelemetryEvent, LaunchReportSummarisesTheSettingsWithoutNames) {
    const QDateTime now(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    // The clock is injected, which lets the consent date be compared exactly at the end of the
    // test.
    AppSettings settings(std::make_shared<InMemorySettingsStore>(), [now] { return now; });
    // English is put first on purpose: sorted codes give "de,en", while the level must still come
    // from English, so the two rules cannot be confused.
    settings.setLearnedLanguages({{Language::english, CEFRLevel::b2}, {Language::german, CEFRLevel::a1}});
    settings.setExcludedApps({{"org.secret.App", "Secret App"}, {"com.other", "Other"}});
    settings.setDailyGoal(5);
    settings.setDetailLevel(DetailLevel::short_);
    settings.setPanelPosition(PanelPosition::besideSelection);

    const auto summary = telemetrySummary(settings);
    const Props props = text(summary.values);
    // An exact count makes a setting newly added to the report fail here until someone has looked
    // at it.
    EXPECT_EQ(props.size(), 25);
    EXPECT_EQ(props["learned_languages"], "de,en");
    EXPECT_EQ(props["level"], "b2"); // the first learned language, not the first sorted
    EXPECT_EQ(props["excluded_apps"], "2");
    EXPECT_EQ(props["detail_level"], "short");
    EXPECT_EQ(props["panel_position"], "besideSelection");
    EXPECT_EQ(props["daily_goal"], "5");
    for (const char* absent : {"shares_crash_reports", "shares_usage_statistics", "checks_for_updates"})
        EXPECT_FALSE(props.contains(absent));

    const QJsonObject wire = TelemetryEvent::appLaunched(summary).wireProperties(TelemetrySource::liveTest);
    // The 25 summary values plus "source" and "model".
    EXPECT_EQ(wire.size(), 27);
    EXPECT_EQ(wire["source"], "live_test");
    EXPECT_EQ(wire["model"], LLMModelCatalog::main().id);
    // Leaving out the first letter matches both "secret" in the bundle identifier and "Secret" in
    // the app name.
    EXPECT_FALSE(QJsonDocument(wire).toJson().contains("ecret"));

    // With no learned language the two keys behave differently: the list is sent as an empty text,
    // the level as the word "none".
    settings.setLearnedLanguages({});
    const Props none = text(telemetrySummary(settings).values);
    EXPECT_EQ(none["learned_languages"], "");
    EXPECT_EQ(none["level"], "none");

    EXPECT_EQ(telemetryConsent(settings), TelemetryConsent::none());
    settings.setSharesCrashReports(true);
    settings.setSharesUsageStatistics(true);
    // The consent carries the time of the injected clock, so it can later be compared with the
    // date of a crash.
    EXPECT_EQ(telemetryConsent(settings), (TelemetryConsent{true, true, now}));
}

} // namespace
