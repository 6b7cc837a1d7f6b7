#include "designsystem/WordReveal.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

QStringList list(std::initializer_list<const char*> words) {
    QStringList out;
    for (const char* w : words)
        out << QString::fromUtf8(w);
    return out;
}

struct KeptCase {
    int revealed;
    QStringList previous;
    QStringList current;
    int expected;
};

TEST(WordRevealTest, KeptFollowsTheCommonPrefixAndTheGrownLastWord) {
    const KeptCase cases[] = {
        {2, list({"Il", "fai"}), list({"Il", "fait", "beau"}), 2}, // the last word grew while streaming
        {3, list({"Il", "fait", "beau"}), list({"Il", "fut", "beau"}), 1},
        {3, list({"Il", "fai", "x"}), list({"Il", "fait", "x"}), 1}, // prefix rule: last previous word only
        {3, list({"a", "b", "c"}), list({"a", "b"}), 2},
        {2, list({"a", "bc"}), list({"a", "b"}), 1}, // a word that shrank does not count
        {5, list({"a", "b"}), list({"a", "b"}), 2},
        {0, list({"a", "b"}), list({"a", "b"}), 0},
        {3, {}, list({"a"}), 0},
        {1, list({"a", "b"}), list({"ab", "b"}), 0}, // the grown word is not the last of previous
        {1, list({"Bon"}), list({"Bonjour", "toi"}), 1},
        {-2, list({"a"}), list({"a"}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordReveal::kept(c.revealed, c.previous, c.current), c.expected)
            << c.previous.join('|').toStdString() << " -> " << c.current.join('|').toStdString();
}

TEST(WordRevealTest, WordsSplitOnPlainSpacesOnlyAndKeepEmptyWords) {
    EXPECT_EQ(WordReveal::words(QStringLiteral("Il  fait")), list({"Il", "", "fait"}));
    EXPECT_EQ(WordReveal::words(QStringLiteral("a\u00A0b\tc d")), list({"a\u00A0b\tc", "d"}));
    EXPECT_EQ(WordReveal::words(QStringLiteral("fin ")), list({"fin", ""}));
    EXPECT_TRUE(WordReveal::words(QString()).isEmpty());
}

// Fade starts of every word, read back from the timeline's progress.
QList<double> starts(const WordRevealTimeline& timeline, double from, double to) {
    QList<double> out;
    for (int i = 0; i < timeline.words().size(); ++i) {
        double t = from;
        while (t < to && timeline.progress(i, t) == 0.0)
            t += 0.0005;
        out << t;
    }
    return out;
}

TEST(WordRevealTest, PacedRevealWaitsOnlyWhenNothingIsKept) {
    WordRevealTimeline timeline;
    timeline.show(QStringLiteral("Il fait beau"), false, 100.0);
    const QList<double> fresh = starts(timeline, 100.0, 102.0);
    ASSERT_EQ(fresh.size(), 3);
    EXPECT_NEAR(fresh[0], 100.2, 0.001);
    EXPECT_NEAR(fresh[1], 100.245, 0.001);
    EXPECT_NEAR(fresh[2], 100.29, 0.001);
    EXPECT_EQ(timeline.revealed(100.1), 0);
    EXPECT_EQ(timeline.revealed(100.25), 2);

    // Two words shown and unchanged: the third comes at once, without the initial wait.
    timeline.show(QStringLiteral("Il fait chaud"), false, 100.25);
    EXPECT_EQ(timeline.revealed(100.25), 3);
    EXPECT_DOUBLE_EQ(timeline.progress(0, 100.25), (100.25 - 100.2) / 0.4); // kept words keep fading
    EXPECT_DOUBLE_EQ(timeline.progress(2, 100.25), 0.0);
    EXPECT_NEAR(timeline.progress(2, 100.45), 0.5, 1e-9);
    EXPECT_FALSE(timeline.isSettled(100.6));
    EXPECT_TRUE(timeline.isSettled(100.65));
}

TEST(WordRevealTest, StreamingFadesNewWordsTogetherAndRestartsFromAChange) {
    WordRevealTimeline timeline;
    timeline.show(QStringLiteral("Il fai"), true, 10.0);
    EXPECT_EQ(timeline.revealed(10.0), 2);
    timeline.show(QStringLiteral("Il fait beau temps"), true, 11.0);
    EXPECT_DOUBLE_EQ(timeline.progress(1, 11.0), 1.0); // the grown word stays shown
    EXPECT_NEAR(timeline.progress(2, 11.2), 0.5, 1e-9);
    EXPECT_NEAR(timeline.progress(3, 11.2), 0.5, 1e-9);

    // An earlier word changed: the words from it on vanish at once and fade back in.
    timeline.show(QStringLiteral("Il fut beau temps"), true, 12.0);
    EXPECT_DOUBLE_EQ(timeline.progress(0, 12.0), 1.0);
    for (int i = 1; i < 4; ++i)
        EXPECT_DOUBLE_EQ(timeline.progress(i, 12.0), 0.0);
    EXPECT_TRUE(timeline.isSettled(12.4));
}

TEST(WordRevealTest, EmptyWordsCountForThePace) {
    WordRevealTimeline timeline;
    timeline.show(QStringLiteral("a  b"), false, 0.0);
    ASSERT_EQ(timeline.words().size(), 3);
    EXPECT_NEAR(starts(timeline, 0.0, 1.0)[2], 0.29, 0.001);

    timeline.show(QString(), false, 1.0);
    EXPECT_TRUE(timeline.words().isEmpty());
    EXPECT_TRUE(timeline.isSettled(1.0));
}

} // namespace
} // namespace corvane
