#include "panel/SpeechPlayer.h"
#include "platform/EspeakSpeechEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace corvane;

// Reading a translation with espeak-ng, synthesised into memory: the highlighted word walks through the
// text in order, landing on word starts, and the reading ends by itself.
TEST(EspeakSpeech, ReadingMovesTheSpokenWordThroughTheTextInOrder) {
    EspeakSpeechEngine engine(EspeakSpeechEngine::Output::memory);
    ASSERT_TRUE(engine.isAvailable());
    SpeechPlayer player(&engine);
    ASSERT_TRUE(player.canRead(Language::french));

    const QString text = QStringLiteral("Le café était très bon, merci beaucoup à vous.");
    QList<qsizetype> locations;
    QObject::connect(&player, &SpeechPlayer::locationChanged, [&] {
        if (player.location() > 0)
            locations << player.location();
    });
    player.play(text, Language::french);
    engine.waitForIdle();
    QCoreApplication::processEvents(); // the queued reports

    EXPECT_FALSE(player.isPlaying()) << "finished once synthesised";
    EXPECT_GT(engine.synthesisedSamples(), 10000);
    ASSERT_GE(locations.size(), 5);
    EXPECT_TRUE(std::is_sorted(locations.begin(), locations.end()));
    const SpokenText spoken(text);
    for (qsizetype location : locations) {
        const bool isWordStart =
            std::any_of(spoken.words.begin(), spoken.words.end(),
                        [&](const SpokenText::Word& w) { return w.location == location; });
        EXPECT_TRUE(isWordStart) << location << " " << text.mid(location, 8).toStdString();
    }
    // "très" sits after two accented words: positions are counted in the text's own units.
    EXPECT_TRUE(locations.contains(text.indexOf(QStringLiteral("très"))));
}
