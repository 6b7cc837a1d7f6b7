/*
 * Checks how a telemetry token and host become a configuration, or none. make() judges a single
 * pair, trimming both parts before it validates them. resolve() tries the environment's pair first
 * and the build's pair second, and takes whichever is usable as a whole, so a token can never be
 * sent to the other source's host.
 */
#include "kit/telemetry/TelemetryConfiguration.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

TEST(TelemetryConfiguration, ValidatesTokenAndHttpsHost) {
    // Both inputs are optional, which lets a row leave out either one.
    struct Case {
        std::optional<QString> token, host;
        bool valid;
    };
    const Case cases[] = {
        {"phc_abc", "https://eu.example.org", true},  {std::nullopt, "https://eu.example.org", false},
        {" \n\t ", "https://eu.example.org", false},  {"phc_abc", std::nullopt, false},
        {"phc_abc", "http://eu.example.org", false},  // never in the clear
        {"phc_abc", "HTTPS://eu.example.org", false}, // scheme compared as written
        {"phc_abc", "eu.example.org", false},         {"phc_abc", "https://", false},
        {"phc_abc", "https:///path", false},          {"phc_abc", "https://exa mple.org", false},
    };
    // The rows have no names, so a failure prints both inputs to identify the row.
    for (const Case& c : cases)
        EXPECT_EQ(TelemetryConfiguration::make(c.token, c.host).has_value(), c.valid)
            << c.token.value_or("<none>").toStdString() << " " << c.host.value_or("<none>").toStdString();

    // Surrounding spaces, tabs and line breaks are dropped from both parts, while the path in the
    // host is kept.
    const auto trimmed = TelemetryConfiguration::make("  phc_abc\n", "\t https://eu.example.org/base \n");
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->token, "phc_abc");
    EXPECT_EQ(trimmed->host, QUrl("https://eu.example.org/base"));
}

TEST(TelemetryConfiguration, EnvironmentPairFirstThenBuildPairNeverMixed) {
    const QVariantMap build{{"CorvanePostHogToken", "build_token"},
                            {"CorvanePostHogHost", "https://build.example.org"}};
    // Starts from an empty environment, so variables set on the machine running the test cannot
    // affect the result.
    const auto env = [](QList<std::pair<QString, QString>> pairs) {
        QProcessEnvironment e;
        for (const auto& [k, v] : pairs)
            e.insert(k, v);
        return e;
    };

    // Both pairs are complete, so precedence alone decides.
    auto both = TelemetryConfiguration::resolve(
        env({{"CORVANE_POSTHOG_TOKEN", "env_token"}, {"CORVANE_POSTHOG_HOST", "https://env.example.org"}}),
        build);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->token, "env_token");
    EXPECT_EQ(both->host.host(), "env.example.org");

    // An environment token without a usable host: the whole build pair applies.
    auto fallback = TelemetryConfiguration::resolve(env({{"CORVANE_POSTHOG_TOKEN", "env_token"}}), build);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->token, "build_token");

    // ...even when the build pair lacks its token: no mixing.
    EXPECT_FALSE(TelemetryConfiguration::resolve(env({{"CORVANE_POSTHOG_TOKEN", "env_token"}}),
                                                 {{"CorvanePostHogHost", "https://build.example.org"}}));
    // Only strings count.
    EXPECT_FALSE(TelemetryConfiguration::resolve(
        {}, {{"CorvanePostHogToken", QVariant(42)}, {"CorvanePostHogHost", "https://build.example.org"}}));
    EXPECT_FALSE(TelemetryConfiguration::resolve({}, {}));
}

} // namespace
