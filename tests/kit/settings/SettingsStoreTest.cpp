/*
 * Runs one contract over both settings stores, then checks what concerns the JSON store alone:
 * values that survive reopening and a corrupt file that is kept aside. The remaining tests cover
 * the conversion of stored text to keys and choices, and the rules derived from those choices. The
 * contract's central rule is that a read gives a value only when one of the requested kind is
 * stored, leaving defaults to the caller.
 */
#include "kit/settings/InMemorySettingsStore.h"
#include "kit/settings/JsonSettingsStore.h"
#include "kit/settings/SettingChoices.h"
#include "kit/settings/SettingsKey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

// The same contract holds for both stores.
class SettingsStoreContract : public ::testing::TestWithParam<bool> {
protected:
    // The parameter selects the store: true for JSON, false for in-memory. The conf folder does
    // not exist in the new temporary directory, so the JSON store starts with neither file nor
    // folder.
    void SetUp() override {
        if (GetParam())
            store = std::make_unique<JsonSettingsStore>(dir.filePath(QStringLiteral("conf/settings.json")));
        else
            store = std::make_unique<InMemorySettingsStore>();
    }
    // Declared before store and so destroyed after it, which keeps the directory in place for as
    // long as the store exists.
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
};

TEST_P(SettingsStoreContract, AbsentIsNeverADefault) {
    const QString k = QStringLiteral("dailyGoal");
    EXPECT_FALSE(store->boolean(k));
    EXPECT_FALSE(store->integer(k));
    EXPECT_FALSE(store->number(k));
    EXPECT_FALSE(store->string(k));
    EXPECT_FALSE(store->data(k));
    // A value of another kind reads as absent and is not converted.
    store->set(k, QStringLiteral("text"));
    EXPECT_FALSE(store->integer(k));
    EXPECT_FALSE(store->boolean(k));
    EXPECT_FALSE(store->number(k));
    // Writing another kind under the same key replaces the old value, so the text is gone.
    store->set(k, true);
    EXPECT_EQ(store->boolean(k), true);
    EXPECT_FALSE(store->string(k));
    store->remove(k);
    // Removing a key that is already absent must do nothing.
    store->remove(k);
    EXPECT_FALSE(store->boolean(k));
}

TEST_P(SettingsStoreContract, ValuesReadBackInTheirKind) {
    store->set(QStringLiteral("i"), qint64(7));
    store->set(QStringLiteral("d"), 2.5);
    store->set(QStringLiteral("b"), QByteArray("[1,2]"));
    EXPECT_EQ(store->integer(QStringLiteral("i")), 7);
    EXPECT_EQ(store->number(QStringLiteral("d")), 2.5);
    // A fractional number is not an integer: 2.5 reads as absent here and is not cut to 2.
    EXPECT_FALSE(store->integer(QStringLiteral("d")));
    EXPECT_EQ(store->data(QStringLiteral("b")), QByteArray("[1,2]"));
}

// The name generator makes the two runs show up as InMemory and Json instead of by index.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsStoreContract, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Json" : "InMemory"; });

TEST(JsonSettingsStore, PersistsAcrossInstancesAndKeepsCorruptFileAside) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    {
        // The inner scope ends this store before the file is reopened, so the values read below
        // come from disk.
        JsonSettingsStore store(path);
        store.set(QStringLiteral("nativeLanguage"), QStringLiteral("de"));
        store.set(QStringLiteral("dailyGoal"), qint64(12));
    }
    JsonSettingsStore reopened(path);
    EXPECT_EQ(reopened.string(QStringLiteral("nativeLanguage")), QStringLiteral("de"));
    EXPECT_EQ(reopened.integer(QStringLiteral("dailyGoal")), 12);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ not json");
    file.close();
    // Opening a file that cannot be parsed gives an empty store, and the old bytes are kept under
    // a name with a ".corrupt-" suffix so they can still be recovered.
    JsonSettingsStore recovered(path);
    EXPECT_FALSE(recovered.string(QStringLiteral("nativeLanguage")));
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("settings.json.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ not json"));
}

TEST(SettingsKey, ExactRawValuesInDeclaredOrder) {
    // Key names are matched by exact case, since a near match would read a different stored entry.
    EXPECT_EQ(fromRawValue<SettingsKey>(u"dailygoal"), std::nullopt);
    EXPECT_EQ(fromRawValue<SettingsKey>(u"dailyGoal"), SettingsKey::dailyGoal);
    const auto keys = allCases<SettingsKey>();
    // The count and both ends pin the declared list, so adding or removing a key means updating
    // this test.
    EXPECT_EQ(keys.size(), 31u);
    EXPECT_EQ(keys.front(), SettingsKey::launchesAtLogin);
    EXPECT_EQ(keys.back(), SettingsKey::hasSeenWelcome);
}

TEST(SettingChoices, FallbacksTitlesAndDerivedValues) {
    // A missing value and an unrecognised one both give the default, and a different
    // capitalisation counts as unrecognised.
    EXPECT_EQ(fromPersisted<PanelTheme>(std::nullopt), PanelTheme::givre);
    EXPECT_EQ(fromPersisted<PanelTheme>(QStringLiteral("Graphite")), PanelTheme::givre);
    EXPECT_EQ(fromPersisted<AnimationLevel>(QStringLiteral("Reduced")), AnimationLevel::full);
    EXPECT_EQ(fromPersisted<HistoryRetention>(QStringLiteral("forever")), HistoryRetention::forever_);
    EXPECT_EQ(title(HistoryRetention::forever_), title(ChallengeMode::always));
    EXPECT_EQ(title(ReminderTime::morning), QStringLiteral("9:00"));
    EXPECT_EQ(title(ReminderTime::midday), QStringLiteral("12:30"));
    // Graphite is dark and givre is light whatever the second argument says; the system theme
    // follows it.
    EXPECT_TRUE(usesDarkGlass(PanelTheme::graphite, false));
    EXPECT_FALSE(usesDarkGlass(PanelTheme::givre, true));
    EXPECT_TRUE(usesDarkGlass(PanelTheme::system, true));
    // Either the chosen level or the second argument is enough to reduce animation.
    EXPECT_TRUE(isReduced(AnimationLevel::full, true));
    EXPECT_FALSE(isReduced(AnimationLevel::full, false));
    EXPECT_TRUE(isReduced(AnimationLevel::reduced, false));
}

TEST(SettingChoices, RetentionCutoffUsesCalendarDays) {
    const QTimeZone paris("Europe/Paris");
    const auto at = [&](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(10, 0), paris); };
    // From 15 March 2025, 15 days back is 28 February and 15 more give 13 February. In 2024 the
    // leap day moves the result to 14 February.
    EXPECT_EQ(cutoff(HistoryRetention::days30, at(2025, 3, 15), paris), at(2025, 2, 13));
    EXPECT_EQ(cutoff(HistoryRetention::days30, at(2024, 3, 15), paris), at(2024, 2, 14));
    EXPECT_EQ(cutoff(HistoryRetention::days90, at(2025, 3, 15), paris), at(2024, 12, 15));
    // Across the spring change the local time of day is kept.
    EXPECT_EQ(cutoff(HistoryRetention::days30, at(2025, 4, 15), paris), at(2025, 3, 16));
    EXPECT_EQ(cutoff(HistoryRetention::forever_, at(2025, 3, 15), paris), std::nullopt);
    // 02:30 does not exist on 30 March 2025: the cut-off is read with the offset before the change.
    const QDateTime night(QDate(2025, 4, 29), QTime(2, 30), paris);
    // 02:30 at UTC+1 is 01:30 UTC, which local clocks show as 03:30 once UTC+2 applies.
    EXPECT_EQ(cutoff(HistoryRetention::days30, night, paris), QDateTime(QDate(2025, 3, 30), QTime(3, 30), paris));
    const QTimeZone santiago("America/Santiago");
    // Here the skipped hour starts at midnight on 8 September: 00:30 at UTC-4 is 04:30 UTC, shown
    // as 01:30 at UTC-3.
    EXPECT_EQ(cutoff(HistoryRetention::days30, QDateTime(QDate(2024, 10, 8), QTime(0, 30), santiago), santiago),
              QDateTime(QDate(2024, 9, 8), QTime(1, 30), santiago));
}
