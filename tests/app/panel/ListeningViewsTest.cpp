/*
 * Tests the display of a reading in two stages. First come the functions of ListeningLayout, which
 * compute word inks, progress and bar shapes from a text and a spoken position. Then the widgets
 * are driven through a SpeechPlayer. Its FrenchSpeech engine reports a word only when the test
 * calls word(), so a position travels from engine to player to wave without real speech or timing.
 */
#include "panel/ListeningViews.h"

#include "design/CorvaneType.h"
#include "designsystem/DesignRender.h"
#include "panel/ListeningLayout.h"
#include "panel/FrenchSpeech.h"
#include "panel/SpeechPlayer.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace corvane;
using namespace Qt::StringLiterals;

namespace {

// Which words of the karaoke text take which ink, as the word texts in order.
QList<std::pair<QString, Ink>> inks(const ListeningLayout::Karaoke& k) {
    QList<std::pair<QString, Ink>> out;
    // Ranges are read against k.text, not the source, since the karaoke text has its blanks
    // collapsed: "dort" starts at 9 in the source below but at 8 in k.text.
    for (const auto& range : k.ranges)
        out.append({k.text.mid(range.start, range.length), range.ink});
    return out;
}

} // namespace

TEST(ListeningLayout, KaraokeColoursWordsBySpokenPosition) {
    const SpokenText spoken(u"Le chat  dort\nsur le tapis."_s);
    const qsizetype third = spoken.words[2].location;
    struct Row {
        qsizetype location;
        QList<Ink> expected;
    };
    // A word already read is textStrong, the one holding the location is accent, and those still
    // ahead are textLabel. The text has six words, so each row lists six inks.
    const Ink l = Ink::textLabel, s = Ink::textStrong, a = Ink::accent;
    const Row rows[] = {
        {-1, {l, l, l, l, l, l}},        // before the first word: nothing spoken
        {third + 1, {s, s, a, l, l, l}}, // inside the third word
        {spoken.words[5].location, {s, s, s, s, s, a}},
    };
    for (const Row& row : rows) {
        const ListeningLayout::Karaoke k = ListeningLayout::karaoke(spoken, row.location);
        // Every run of blanks and line breaks became one space.
        EXPECT_EQ(k.text, u"Le chat dort sur le tapis."_s);
        QList<Ink> got;
        for (const auto& [word, ink] : inks(k))
            got.append(ink);
        EXPECT_EQ(got, row.expected) << "location " << row.location;
    }
}

TEST(ListeningLayout, WaveLightsOnlyTheTextBeingRead) {
    const SpokenText spoken(u"one two three four"_s);
    const qsizetype last = spoken.words.back().location;
    EXPECT_EQ(ListeningLayout::waveProgress(false, spoken, last), 0) << "another text, or the player idle";
    EXPECT_EQ(ListeningLayout::waveProgress(true, std::nullopt, last), 0);
    // "four" starts at index 14 of an 18-character string, so the ratio is about 0.78: progress
    // follows the start of the word, not its end.
    const double atLast = ListeningLayout::waveProgress(true, spoken, last);
    EXPECT_DOUBLE_EQ(atLast, double(last) / double(spoken.length));
    EXPECT_LT(atLast, 1) << "the last word's start is short of the trailing edge";
    EXPECT_EQ(ListeningLayout::waveProgress(true, spoken, spoken.length + 40), 1) << "clamped";
    // An empty text must give 0 outright, as the plain ratio would be 0 / 0.
    EXPECT_EQ(ListeningLayout::waveProgress(true, SpokenText(QString()), 0), 0) << "no length";
}

TEST(ListeningLayout, WaveBarsShareTheWidthAndFollowTheirHeights) {
    // A text made only of blanks still yields its 72 heights, so the wave keeps its full row of
    // bars.
    const std::vector<double> empty = ListeningLayout::waveHeights(u"  \n "_s);
    ASSERT_EQ(empty.size(), 72u);
    // 72 bars of 4 and the 71 gaps of 2 between them make 288 + 142 = 430, the width at which each
    // bar comes out exactly 4 wide.
    const QList<QRectF> bars = ListeningLayout::waveBars(empty, 72 * 4 + 71 * 2);
    ASSERT_EQ(bars.size(), 72);
    for (const QRectF& bar : bars) {
        EXPECT_DOUBLE_EQ(bar.height(), 4.5) << "an empty text: every bar at the minimum";
        EXPECT_DOUBLE_EQ(bar.width(), 4);
        EXPECT_DOUBLE_EQ(bar.center().y(), ListeningLayout::waveHeight / 2);
    }
    EXPECT_DOUBLE_EQ(bars[1].left() - bars[0].right(), 2);
    EXPECT_DOUBLE_EQ(bars.back().right(), 72 * 4 + 71 * 2);
    // A lone bar with a height value of 1.0 is 33 tall, against the 4.5 that the blank text gave.
    EXPECT_DOUBLE_EQ(ListeningLayout::waveBars({1.0}, 10)[0].height(), 33);
    EXPECT_EQ(ListeningLayout::waveHeights(u" Bonjour à tous "_s),
              ListeningLayout::waveHeights(u"Bonjour à tous"_s))
        << "the shape comes from the trimmed text";
}

TEST(ListeningViews, ButtonAndRateReadTheirState) {
    ListenButton button(false);
    EXPECT_EQ(button.accessibleName(), u"Écouter la traduction"_s);
    EXPECT_EQ(button.sizeHint().height(), 30);
    button.setPlaying(true);
    EXPECT_EQ(button.accessibleName(), u"Lecture en cours, arrêter"_s);

    // No engine is needed: the test only changes the rate setting and nothing is spoken.
    SpeechPlayer player(nullptr);
    int toggles = 0;
    // Clicking the rate button runs this callback, which flips the player's slow setting. The
    // button's text and description must then follow the player, and the counter shows that one
    // click makes one call.
    ListenWave wave(u"Le chat dort."_s, &player, [&] { player.setSlow(!player.isSlow()), ++toggles; });
    QAbstractButton* rate = wave.rateButton();
    EXPECT_EQ(rate->text(), u"1×"_s);
    EXPECT_EQ(rate->accessibleDescription(), u"normale"_s);
    rate->click();
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(rate->text(), u"0,6×"_s);
    EXPECT_EQ(rate->accessibleDescription(), u"lente"_s);
    EXPECT_EQ(wave.progress(), 0) << "nothing read";
}

TEST(ListeningViews, WaveFollowsThePlayerOnlyForItsText) {
    test::FrenchSpeech engine;
    SpeechPlayer player(&engine);
    const QString text = u"Le chat dort sur le tapis."_s;
    ListenWave wave(text, &player, {});
    // Both waves share one player; only the text each was built with tells them apart.
    ListenWave other(u"Un autre texte."_s, &player, {});
    player.play(text, Language::french);
    const SpokenText spoken(text);
    // The engine reports a word under the id of its latest speak(), so play() has to come before
    // word().
    engine.word(spoken.words[3].location);
    // "sur" starts at 13 in a text of 26 characters, so the wave should stand at one half.
    EXPECT_DOUBLE_EQ(wave.progress(), double(spoken.words[3].location) / double(spoken.length));
    EXPECT_EQ(other.progress(), 0) << "another text shows idle bars";
    player.stop();
    EXPECT_EQ(wave.progress(), 0) << "idle again as soon as the reading stops";
}

TEST(ListeningViews, RenderInBothPalettes) {
    const SpokenText spoken(u"J'ai un chat et il aime le poisson, surtout le vendredi soir."_s);
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        ThemedWidget host;
        host.setFixedWidth(440);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        auto* idle = new ListenButton(false, &host);
        auto* playing = new ListenButton(true, &host);
        column->addWidget(idle, 0, Qt::AlignLeft);
        column->addWidget(playing, 0, Qt::AlignLeft);
        // One past the start of the fifth word, so the position falls inside that word and not on
        // its edge.
        column->addWidget(new KaraokeText(spoken, spoken.words[4].location + 1,
                                          CorvaneType::font(19, QFont::DemiBold), &host));
        test::FrenchSpeech engine;
        SpeechPlayer player(&engine);
        // Without a player this wave stays idle, next to one that follows a reading at its sixth
        // word.
        column->addWidget(new ListenWave(spoken.text, nullptr, {}, &host));
        column->addWidget(new ListenWave(spoken.text, &player, {}, &host));
        player.play(spoken.text, Language::french);
        engine.word(spoken.words[5].location);
        // Set once the children exist, so that the whole column has its theme before it is
        // measured and rendered.
        setThemeEnvironment(&host, test::stillEnvironment(*palette));
        // The width is fixed at 440, and the height is the one the column asks for at that width.
        host.resize(440, host.heightForWidth(440));
        const QImage image =
            test::renderWidget(host, 2, palette->isDark ? QColor(26, 26, 31) : QColor(242, 242, 247));
        test::keepRender(image, u"panel-listening-"_s + QString::fromLatin1(test::paletteName(*palette)));
        // The column must give the button at least its natural width, or its label would lack
        // room.
        EXPECT_GE(idle->width(), idle->sizeHint().width());
    }
}
