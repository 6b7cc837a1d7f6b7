/*
 * Checks the gate that an event passes before it is sent. allows() decides from the event name,
 * its date and the consent; outcome() applies the same consent, then returns both the properties
 * to send and the record to journal, or nothing when the event is refused. Crash events follow
 * their own path, where messages are dropped and file paths are shortened before anything is
 * returned.
 */
#include "kit/telemetry/TelemetryFilter.h"

#include "kit/telemetry/TelemetryEvent.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

const QDateTime T0 = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

TEST(TelemetryFilter, EachEventNeedsItsOwnConsent) {
    // The consent fields are, in order, crash reports, usage statistics and the date the crash
    // consent counts from. An empty date is a valid value with its own meaning, tested below.
    const TelemetryConsent off{};
    const TelemetryConsent usage{false, true, {}};
    const TelemetryConsent crash{true, false, T0};
    const TelemetryConsent crashNoDate{true, false, {}};
    const TelemetryConsent both{true, true, T0};

    // Going through names() puts a newly added event under these four checks without a change
    // here. Crash consent alone must not let a usage event through, and usage events pass without
    // a consent date.
    for (const QString& name : TelemetryEvent::names()) {
        EXPECT_FALSE(TelemetryFilter::allows(name, T0, off)) << name.toStdString();
        EXPECT_TRUE(TelemetryFilter::allows(name, T0, usage)) << name.toStdString();
        EXPECT_FALSE(TelemetryFilter::allows(name, T0, crash)) << name.toStdString();
        EXPECT_TRUE(TelemetryFilter::allows(name, T0, both)) << name.toStdString();
    }
    const QString exception = "$exception";
    EXPECT_FALSE(TelemetryFilter::allows(exception, T0, off));
    EXPECT_FALSE(TelemetryFilter::allows(exception, T0, usage));
    EXPECT_TRUE(TelemetryFilter::allows(exception, T0, crash));              // bound is inclusive
    EXPECT_FALSE(TelemetryFilter::allows(exception, T0.addSecs(-1), crash)); // older than the consent
    // Usage consent does not make up for a crash that is one second too old.
    EXPECT_FALSE(TelemetryFilter::allows(exception, T0.addSecs(-1), both));
    // Without a consent date there is no lower bound, so even a crash five years back passes.
    EXPECT_TRUE(TelemetryFilter::allows(exception, T0.addYears(-5), crashNoDate));
    // Events the client makes on its own never pass.
    for (const char* name : {"$identify", "$screen", "Application Opened", "$pageview"})
        EXPECT_FALSE(TelemetryFilter::allows(name, T0, both)) << name;
}

TEST(TelemetryFilter, DeviceKeysNeverLeave) {
    QJsonObject properties =
        TelemetryEvent::assistStarted(WritingMode::correct, TelemetryEvent::Entry::shortcut)
            .wireProperties(TelemetrySource::app);
    for (const char* key :
         {"$timezone", "$locale", "$screen_width", "$screen_height", "$network_wifi", "$network_cellular"})
        properties.insert(key, "x");
    // These two also start with "$" but must stay, which shows that the filter removes particular
    // keys and not the whole prefix.
    properties.insert("$app_version", "1.0");
    properties.insert("$lib", "corvane");

    const auto outcome = TelemetryFilter::outcome("assist_started", T0, properties, {false, true, {}});
    ASSERT_TRUE(outcome);
    // Keys come back sorted, and "$" sorts before the letters.
    EXPECT_EQ(outcome->properties.keys(),
              (QStringList{"$app_version", "$lib", "entry", "mode", "model", "source"}));
    EXPECT_EQ(outcome->record.name, "assist_started");
    EXPECT_EQ(outcome->record.date, T0);
    // The four are entry, mode, model and source.
    EXPECT_EQ(outcome->record.details.size(), 4); // the "$" properties are not journaled

    // A refusal yields an empty optional, so there is no record to journal either.
    EXPECT_FALSE(TelemetryFilter::outcome("assist_started", T0, properties, {true, false, {}}));
}

TEST(TelemetryFilter, CrashReportsLoseMessagesAndPaths) {
    // The second exception has no type, and the later images have no path or a number in its
    // place, so the scrubbing has to cope with entries that lack a field or hold another kind of
    // value.
    const QJsonObject crash{
        {"$exception_list",
         QJsonArray{QJsonObject{
                        {"type", "SIGSEGV"}, {"value", "read of /home/ana/Lettre.txt"}, {"stacktrace", "s1"}},
                    QJsonObject{{"value", "second"}, {"stacktrace", "s2"}}}},
        {"$debug_images",
         QJsonArray{QJsonObject{{"code_file", "/opt/Corvane/bin/corvane"}, {"image_addr", "0x1000"}},
                    QJsonObject{{"image_addr", "0x2000"}}, QJsonObject{{"code_file", 7}}}},
        {"$timezone", "Europe/Paris"},
        {"signal", 11},
    };
    const auto outcome = TelemetryFilter::outcome("$exception", T0, crash, {true, false, T0});
    ASSERT_TRUE(outcome);
    // In each exception "value" is gone and the rest is kept. The image path is cut to its last
    // component, "/opt/Corvane/bin/corvane" giving "corvane", while the number 7 is not text and
    // stays. The time zone is removed here as it is for usage events.
    const QJsonObject expected{
        {"$exception_list", QJsonArray{QJsonObject{{"type", "SIGSEGV"}, {"stacktrace", "s1"}},
                                       QJsonObject{{"stacktrace", "s2"}}}},
        {"$debug_images", QJsonArray{QJsonObject{{"code_file", "corvane"}, {"image_addr", "0x1000"}},
                                     QJsonObject{{"image_addr", "0x2000"}}, QJsonObject{{"code_file", 7}}}},
        {"signal", 11},
    };
    EXPECT_EQ(outcome->properties, expected);
    EXPECT_TRUE(outcome->record.details.isEmpty()); // a crash is journaled with no details
    EXPECT_EQ(outcome->record.title(), "Rapport de crash");

    // Other shapes are left exactly as they are.
    const QJsonObject odd{{"$exception_list", "just text"},
                          {"$debug_images", QJsonArray{1, QJsonObject{{"code_file", "/a/b"}}}}};
    // One element that is not an object, the 1, is enough to leave the whole image array alone,
    // including the path in the object beside it.
    EXPECT_EQ(TelemetryFilter::scrubbingCrash(odd), odd);
}

} // namespace
