/*
 * Tests which system voice is chosen for a language and how the player follows an engine that
 * reads text aloud. ScriptedSpeech stands in for the engine: it records each request and sends
 * word and end reports only when a test calls for them. This lets the tests deliver reports for an
 * utterance that was already replaced or stopped, which the player must tell apart by id.
 */
#include "panel/SpeechPlayer.h"

#include "panel/SpeechEngine.h"
#include "panel/SpeechVoices.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// An engine that records what it is asked and reports only when told to.
class ScriptedSpeech : public SpeechEngine {
public:
    QStringList voices{QStringLiteral("en-gb"), QStringLiteral("en-us"), QStringLiteral("fr-fr")};
    int voiceQueries = 0;
    quint64 lastId = 0;
    QList<double> rates;
    QStringList texts;
    int stops = 0;

    QStringList voiceLanguages() override {
        ++voiceQueries;
        return voices;
    }
    // Ids count up from 1, so a test can name an utterance by its place: the first text spoken is
    // 1, the second 2.
    quint64 speak(const QString& text, const QString&, double rate) override {
        texts << text;
        rates << rate;
        return ++lastId;
    }
    // Only counts the call and sends no finished report, so a test can deliver that report late,
    // through end.
    void stop() override { ++stops; }
    void word(quint64 id, qsizetype offset) { Q_EMIT wordReached(id, offset); }
    void end(quint64 id) { Q_EMIT finished(id); }
};

} // namespace

TEST(SpeechVoices, PreferredThenFirstOfTheLanguage) {
    using SpeechVoices::identifier;
    // The preferred voice wins although it is listed second; without it, the next check takes the
    // first English one.
    EXPECT_EQ(identifier(Language::english, {"en-gb", "en-us"}), QStringLiteral("en-us"));
    EXPECT_EQ(identifier(Language::english, {"en-au", "en-gb"}), QStringLiteral("en-au"));
    EXPECT_EQ(identifier(Language::italian, {"it"}), QStringLiteral("it"));
    // A shared beginning is not enough: fro and frx-fr start with fr but are other language codes.
    EXPECT_EQ(identifier(Language::french, {"fro", "frx-fr", "de"}), std::nullopt);
    EXPECT_EQ(identifier(Language::french, {}), std::nullopt);
}

TEST(SpeechPlayer, PlaysFollowsTheCurrentUtteranceAndIgnoresLateReports) {
    ScriptedSpeech engine;
    SpeechPlayer player(&engine);
    player.play(QStringLiteral("  \n "), Language::english);
    EXPECT_TRUE(engine.texts.isEmpty()) << "blank text";

    player.play(QStringLiteral(" Hello there\n"), Language::english);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(engine.texts.last(), QStringLiteral("Hello there"));
    EXPECT_TRUE(player.isReading(QStringLiteral("\nHello there ")));
    engine.word(1, 6);
    EXPECT_EQ(player.location(), 6);

    // A second text cuts the first: the first's late reports change nothing.
    player.play(QStringLiteral("Good morning"), Language::english);
    engine.word(1, 3);
    engine.end(1);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.location(), 0);
    engine.word(2, 5);
    EXPECT_EQ(player.location(), 5);

    // Toggle stops at once; the engine's later cancel report changes nothing.
    player.toggle(QStringLiteral("Good morning"), Language::english);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.location(), 0);
    // One stop in all: replacing the first text with the second went straight to speak without
    // stopping the engine.
    EXPECT_EQ(engine.stops, 1);
    engine.end(2);
    EXPECT_FALSE(player.isReading(QStringLiteral("Good morning")));
    EXPECT_EQ(player.spoken()->text, QStringLiteral("Good morning")) << "kept after the end";
}

TEST(SpeechPlayer, SlowRateAppliesFromTheNextUtterance) {
    ScriptedSpeech engine;
    SpeechPlayer player(&engine);
    player.play(QStringLiteral("One"), Language::english);
    player.setSlow(true);
    EXPECT_EQ(engine.rates, QList<double>{1.0}) << "the reading in progress keeps its rate";
    player.play(QStringLiteral("Two"), Language::english);
    EXPECT_EQ(engine.rates.last(), SpeechPlayer::slowRate);
    player.setSlow(false);
    // The repeated call shows that setSlow sets a state rather than flipping it; a flip would make
    // the next reading slow again.
    player.setSlow(false);
    player.play(QStringLiteral("Three"), Language::english);
    EXPECT_EQ(engine.rates.last(), 1.0);
}

TEST(SpeechPlayer, NoVoiceLogsAndLeavesTheReadingAloneCanReadAsksOnce) {
    ScriptedSpeech engine;
    SpeechPlayer player(&engine);
    player.play(QStringLiteral("Bonjour"), Language::french);
    corvane::testing::LogCapture log;
    player.play(QStringLiteral("Hallo"), Language::german);
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("app/critical: No system voice for de: nothing is read")});
    EXPECT_TRUE(player.isReading(QStringLiteral("Bonjour")));

    // Playing asks the engine for voices too, so the count is taken from here. Four calls then
    // cost two queries, one per language, which means that the negative answer for German is
    // remembered as well.
    const int before = engine.voiceQueries;
    EXPECT_TRUE(player.canRead(Language::english));
    EXPECT_FALSE(player.canRead(Language::german));
    EXPECT_TRUE(player.canRead(Language::english));
    EXPECT_FALSE(player.canRead(Language::german));
    EXPECT_EQ(engine.voiceQueries, before + 2);
}
