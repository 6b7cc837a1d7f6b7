/*
 * Checks that the lazy engine builds the real one through its factory on first use, then forwards
 * calls down to it and word reports back up to the player.
 */
#include "shell/LazySpeechEngine.h"

#include "panel/SpeechPlayer.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Speaks nothing; reports a word when told.
class SilentSpeech final : public SpeechEngine {
public:
    QStringList voiceLanguages() override { return {QStringLiteral("en-us")}; }
    quint64 speak(const QString&, const QString&, double) override { return ++lastId; }
    void stop() override { ++stops; }
    void word(quint64 id, qsizetype offset) { Q_EMIT wordReached(id, offset); }

    quint64 lastId = 0;
    int stops = 0;
};

TEST(LazySpeechEngine, StartsOnFirstUseOnceAndPassesTheReportsOn) {
    int starts = 0;
    // Borrowed pointer: the engine belongs to the lazy wrapper once the factory returns.
    SilentSpeech* started = nullptr;
    LazySpeechEngine lazy([&] {
        ++starts;
        auto engine = std::make_unique<SilentSpeech>();
        started = engine.get();
        return engine;
    });
    SpeechPlayer player(&lazy);
    lazy.stop();
    EXPECT_EQ(starts, 0) << "nothing to silence before the first use";

    EXPECT_TRUE(player.canRead(Language::english));
    player.play(QStringLiteral("Hello there"), Language::english);
    EXPECT_EQ(starts, 1);
    // The first speak returned id 1, and offset 6 is where "there" begins in "Hello there".
    started->word(1, 6);
    EXPECT_EQ(player.location(), 6);
    player.stop();
    // One stop, not two: the early one was dropped, not replayed.
    EXPECT_EQ(started->stops, 1);
    EXPECT_EQ(starts, 1);
}

} // namespace
} // namespace corvane
