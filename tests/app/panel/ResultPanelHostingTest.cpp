/*
 * Runs a session behind a root view with scripted replies and checks what the panel hosts: which
 * body appears for a mode, screen width and phase, when that body is kept, rebuilt or replaced,
 * and how a speech player reaches it. To look at the panel while a reply is pending, a test calls
 * hold(), then release() to let the request finish; tests that need only the result run the
 * session's start to its end. Widget pointers taken before a change are compared with those found
 * after it, which tells a kept widget from a new one.
 */
#include "designsystem/DesignRender.h"
#include "designsystem/RevealingText.h"
#include "designsystem/SegmentedTrack.h"
#include "kit/async/AsyncEvent.h"
#include "panel/BannerView.h"
#include "panel/FrenchSpeech.h"
#include "panel/ListeningViews.h"
#include "panel/OrbDiscView.h"
#include "panel/PanelRootView.h"
#include "panel/PanelViewport.h"
#include "panel/ResultPanel.h"
#include "panel/SpeechPlayer.h"
#include "results/CorrectionBody.h"
#include "results/LongReviewBody.h"
#include "results/LongRewriteBody.h"
#include "results/ReviewBody.h"
#include "results/TranslationBody.h"
#include "results/WidgetQueries.h"
#include "session/SessionHarness.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

namespace {

// The real session behind a root view, still, with a request that can be held before its reply.
struct HostScene {
    // Declared before the root, which is built from the session, settings and timer in it and from
    // the viewport. Members are destroyed in reverse order, so the root goes before them.
    SessionHarness h;
    PanelViewport viewport;
    PanelRootView root{h.session, h.settings, viewport, h.timer, PanelActions{}};
    std::shared_ptr<AsyncEvent> gate = std::make_shared<AsyncEvent>();
    // The request that hold() started and nobody has run to its end yet; empty before hold() and
    // after release().
    std::optional<QCoro::Task<>> running;

    explicit HostScene(const CorvanePalette& palette = CorvanePalette::graphite()) {
        h.settings.setExplainsCorrections(false);
        root.setFixedEnvironment(test::stillEnvironment(palette));
    }
    // Also covers a test that leaves early on a failed ASSERT: the held request is let through and
    // finished here, while the session and root still exist.
    ~HostScene() { release(); }
    // The gate opens first, since the request cannot finish while its reply waits there. The
    // exchange empties `running` before the task is run, so a second call, such as the
    // destructor's after a test's own, finds no task to run twice.
    void release() {
        gate->set();
        if (running)
            runTask(std::move(*std::exchange(running, std::nullopt)));
        settle();
    }
    // Starts a request whose reply streams its partials, then waits at the gate.
    void hold(WritingMode mode, const QString& text, ScriptedReply reply, bool editable = true) {
        h.select(text, editable);
        // The gate must be on the reply before the engine takes it and the session starts, or the
        // request could run through to its result without stopping.
        reply.gate = gate;
        h.engine->add(std::move(reply));
        // Kept in the scene so that the pending request outlives this call.
        running = h.session.start(mode);
        settle();
    }
    // Null when the root's content is something other than a result panel. body() and build() pass
    // that null on, so tests assert the pointer before they use it.
    ResultPanel* panel() const { return qobject_cast<ResultPanel*>(root.contentWidget()); }
    QWidget* body() const { return panel() ? panel()->body() : nullptr; }
    // The body's current build: a new one replaces it each time the body is given new values.
    QWidget* build() const {
        // Looks only directly under the body, so a widget nested deeper is not mistaken for the
        // build.
        return body() ? body()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }
};

// A translation's result in an open panel whose player has a French voice.
struct ReadingScene : HostScene {
    // Declared before the player, which holds its address: the voice is built first and destroyed
    // last.
    test::FrenchSpeech voice;
    SpeechPlayer player{&voice};

    // The player is set before the session starts, and the start is run to its end, so a test
    // begins with the translation finished and nothing read yet.
    ReadingScene(const QString& source, const QString& translated) {
        root.setPlayer(&player);
        h.select(source);
        h.reply(translationReply(translated));
        runTask(h.session.start(WritingMode::translate));
        settle();
    }
};

// Numbered paragraphs separated by blank lines, so that no two are equal. Each has the word "has"
// exactly once, which the correction tests replace with "had" to get one change per paragraph.
QString paragraphs(int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << u"Paragraph %1 has a few words of its own, enough to fill a line or two of the column."_s.arg(
            i + 1);
    return out.join(u"\n\n"_s);
}

} // namespace

TEST(ResultPanelHosting, EachModeGetsItsRealBody) {
    struct Row {
        WritingMode mode;
        QString reply;
        const char* body;
    };
    const Row rows[] = {
        {WritingMode::correct, correctionReply(u"I have a cat."_s), "corvane::CorrectionBody"},
        {WritingMode::translate, translationReply(u"J'ai un chat."_s), "corvane::TranslationBody"},
        {WritingMode::rephrase, rephraseReply(u"I own a cat."_s), "corvane::TranslationBody"},
    };
    for (const Row& row : rows) {
        // A new scene for each row, so that no body left by the previous mode has a part in the
        // choice.
        HostScene scene;
        scene.h.select(u"I has a cat."_s);
        scene.h.reply(row.reply);
        runTask(scene.h.session.start(row.mode));
        settle();
        ASSERT_TRUE(scene.body()) << row.body;
        EXPECT_STREQ(scene.body()->metaObject()->className(), row.body);
    }
}

// Two pointers are followed: the body, which must last from the draft to the result, and the build
// inside it, which must outlast a refresh with equal values but not the arrival of the result.
TEST(ResultPanelHosting, TheBodyIsKeptAndOnlyGivenValuesThatChanged) {
    HostScene scene;
    // The partial is JSON cut off inside a string. It is enough for a draft, while the gate holds
    // back the complete reply.
    scene.hold(WritingMode::correct, u"I has a cat."_s,
               ScriptedReply::streamed({u"{\"corrected\": \"I have"_s}, correctionReply(u"I have a cat."_s)));
    ASSERT_TRUE(scene.h.session.isDrafting());
    QWidget* drafting = scene.body();
    QWidget* build = scene.build();
    ASSERT_TRUE(drafting && build);

    // A change that the body does not show (the panel theme) leaves the body's build alone.
    scene.root.refresh();
    EXPECT_EQ(scene.build(), build) << "same values: no rebuild";

    scene.release();
    ASSERT_TRUE(scene.h.session.phase().isResult());
    EXPECT_EQ(scene.body(), drafting) << "the draft's body takes the result in place";
    EXPECT_NE(scene.build(), build) << "with the result's values";
    auto* correction = qobject_cast<CorrectionBody*>(scene.body());
    ASSERT_TRUE(correction);
    EXPECT_EQ(correction->plan().title, u"Ta phrase corrigée"_s);
}

TEST(ResultPanelHosting, WideLayoutKeepsTheTwoColumnsForATranslation) {
    HostScene scene;
    const QString text = paragraphs(8);
    scene.hold(WritingMode::translate, text,
               ScriptedReply::streamed({u"{\"translation\": \"Paragraphe 1"_s}, translationReply(text)));
    ASSERT_EQ(scene.h.session.format(), PanelFormat::long_);
    auto* wide = qobject_cast<LongRewriteBody*>(scene.body());
    ASSERT_TRUE(wide) << "drafting in the wide layout";
    EXPECT_EQ(scene.panel()->layout().width, 1160);
    scene.release();
    EXPECT_EQ(scene.body(), wide) << "a wide translation keeps its body when ready";
    scene.root.refresh();
    test::keepRender(test::renderWidget(scene.root, 2, QColor(128, 128, 128)), u"panel-wide-translation"_s);

    // The same text on a narrower screen gets the narrow body and card.
    scene.viewport.set(scene.viewport.maxGlassHeight(), 1159);
    EXPECT_TRUE(qobject_cast<TranslationBody*>(scene.body()));
    EXPECT_EQ(scene.panel()->layout().width, 560);
}

TEST(ResultPanelHosting, WideCorrectionTurnsIntoTheReviewWhenReady) {
    HostScene scene;
    const QString text = paragraphs(7);
    QString corrected = text;
    corrected.replace(u"has"_s, u"had"_s);
    scene.hold(WritingMode::correct, text, ScriptedReply::withText(correctionReply(corrected)));
    // No partial was streamed, so the request is still loading at the gate. Time passes only by
    // hand here, and the loading body is looked for once the pill's time alone is over.
    scene.h.timer->advance(PanelRootView::pillAlone);
    EXPECT_TRUE(qobject_cast<LongRewriteBody*>(scene.body())) << "loading, past the pill";
    scene.release();
    ASSERT_TRUE(scene.h.session.review().has_value());
    EXPECT_TRUE(qobject_cast<LongReviewBody*>(scene.body()));
    // Only the width changes; the finished session is not started again.
    scene.viewport.set(scene.viewport.maxGlassHeight(), 900);
    EXPECT_TRUE(qobject_cast<ReviewBody*>(scene.body())) << "the regular review on a narrow screen";
}

// The loading body is deleted after the repaint that shows the review in its place, and is not seen in the
// meantime; one that holds the keyboard focus goes at once.
TEST(ResultPanelHosting, AReplacedBodyGoesAfterTheRepaintThatShowsItsSuccessor) {
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        HostScene scene;
        // Shown because the test depends on real repaints and on keyboard focus, which a hidden
        // widget does not have.
        scene.root.show();
        const QString text = paragraphs(7);
        scene.hold(WritingMode::correct, text,
                   ScriptedReply::withText(correctionReply(QString(text).replace(u"has"_s, u"had"_s))));
        scene.h.timer->advance(PanelRootView::pillAlone);
        settle();
        // A QPointer turns null when its widget is deleted, which is how the checks below see the
        // moment the old body goes.
        const QPointer<QWidget> loading = scene.body();
        ASSERT_TRUE(qobject_cast<LongRewriteBody*>(loading.data()));
        if (focused) {
            loading->setFocusPolicy(Qt::StrongFocus);
            loading->setFocus();
        }
        // Does by hand what release() does, except for its settle(), which would run on past the
        // repaint and delete the old body before it could be looked at. Stepping stops as soon as
        // the panel has another body.
        scene.gate->set();
        runTask(std::move(*std::exchange(scene.running, std::nullopt)));
        while (scene.body() == loading.data())
            step();
        ASSERT_TRUE(qobject_cast<LongReviewBody*>(scene.body()));
        if (focused) {
            EXPECT_TRUE(loading.isNull());
            continue;
        }
        ASSERT_FALSE(loading.isNull()) << "kept until the repaint";
        const QRect seen = scene.panel()->rect();
        // Both rects are in the panel's coordinates. The old body still exists but lies wholly
        // outside the panel, so no part of it shows.
        EXPECT_FALSE(QRect(loading->mapTo(scene.panel(), QPoint()), loading->size()).intersects(seen));
        settle();
        EXPECT_TRUE(loading.isNull());
    }
}

// The review's cards take over their part of the glass's middle (one write each, not two): the panel looks
// exactly as when the glass paints under them, in both palettes, still or not.
TEST(ResultPanelHosting, AReviewLooksTheSameWhetherItsCardsWriteTheirOwnMiddle) {
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()})
        for (bool still : {true, false}) {
            SCOPED_TRACE(::testing::Message() << test::paletteName(*palette) << (still ? " still" : " live"));
            HostScene scene(*palette);
            ThemeEnvironment environment = test::stillEnvironment(*palette);
            // Changed on the still environment, so that the two passes of a palette differ in
            // their backdrop alone.
            environment.usesStaticBackdrop = still;
            scene.root.setFixedEnvironment(environment);
            QString corrected = paragraphs(7);
            corrected.replace(u"has"_s, u"had"_s);
            scene.hold(WritingMode::correct, paragraphs(7),
                       ScriptedReply::withText(correctionReply(corrected)));
            scene.h.timer->advance(PanelRootView::pillAlone);
            scene.release();
            ASSERT_TRUE(qobject_cast<LongReviewBody*>(scene.body()));
            // The same panel is rendered twice, first as it comes and then with its panes no
            // longer left to the cards. Nothing else changes in between, so the images must match
            // pixel for pixel.
            const QImage taken = test::renderWidget(scene.root, 2);
            scene.panel()->setLeavesPanes(false);
            const QImage painted = test::renderWidget(scene.root, 2);
            EXPECT_TRUE(taken == painted) << "largest difference " << test::largestDifference(taken, painted);
        }
}

TEST(ResultPanelHosting, ReadOnlySelectionShowsItsBannerAboveTheBody) {
    HostScene scene;
    // The final false makes the selection read-only, which is what calls for the banner; hold()
    // selects editable text by default.
    scene.hold(WritingMode::translate, u"I has a cat."_s,
               ScriptedReply::withText(translationReply(u"Chat."_s)), false);
    scene.release();
    auto* banner = qobject_cast<BannerView*>(scene.panel()->banner());
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->text(), bannerText(SessionBanner::readOnly, WritingMode::translate));
    EXPECT_EQ(banner->accessibleName(), banner->text());

    const CorvanePalette& p = CorvanePalette::givre();
    // The look depends only on the banner and palette passed in, so the sentence banner's colours
    // are checked without a session that raises it.
    EXPECT_EQ(BannerView::look(SessionBanner::readOnly, p).text, p.toneOffText);
    EXPECT_EQ(BannerView::look(SessionBanner::readOnly, p).fill, p.trackFill);
    EXPECT_EQ(BannerView::look(SessionBanner::sentenceUnderCaret, p).text, p.accentTintText);
    EXPECT_EQ(BannerView::look(SessionBanner::sentenceUnderCaret, p).fill, p.accentTintFill);
}

TEST(ResultPanelHosting, AReadableTranslationShowsTheWaveThatFollowsThePlayer) {
    ReadingScene scene(u"I have a cat."_s, u"J'ai un chat."_s);
    SpeechPlayer& player = scene.player;
    test::FrenchSpeech& voice = scene.voice;
    auto* wave = scene.body() ? scene.body()->findChild<ListenWave*>() : nullptr;
    ASSERT_TRUE(wave) << "a voice reads French: the wave is under the translation";

    player.play(u"J'ai un chat."_s, Language::french);
    // Position 5 is where "un" starts in "J'ai un chat.", so the reading is past its beginning and
    // the progress must be above 0.
    voice.word(5);
    // Looked up again, since starting the reading may have rebuilt the body and deleted the wave
    // found earlier.
    wave = scene.body()->findChild<ListenWave*>();
    ASSERT_TRUE(wave);
    EXPECT_GT(wave->progress(), 0) << "the reading lights the wave";
}

TEST(ResultPanelHosting, ATranslationReadAloudShowsThePanelsButtonAndKaraokeFollowingThePlayer) {
    ReadingScene scene(u"I have a cat and it sleeps."_s, u"J'ai un chat et il dort."_s);
    SpeechPlayer& player = scene.player;
    test::FrenchSpeech& voice = scene.voice;
    ASSERT_TRUE(scene.body());
    auto* listen = scene.body()->findChild<ListenButton*>();
    ASSERT_TRUE(listen) << "a voice reads French: the listen button is in the card's header";
    EXPECT_FALSE(listen->isPlaying());
    EXPECT_EQ(listen->accessibleName(), u"Écouter la traduction"_s);
    EXPECT_FALSE(scene.body()->findChild<KaraokeText*>());

    // Another text being read is not this translation's reading.
    player.play(u"Autre chose."_s, Language::french);
    EXPECT_FALSE(scene.body()->findChild<KaraokeText*>());
    EXPECT_FALSE(scene.body()->findChild<ListenButton*>()->isPlaying());

    // The text played and the word positions reported below come from the same object, so a
    // position always refers to the string being read.
    const SpokenText spoken(u"J'ai un chat et il dort."_s);
    player.play(spoken.text, Language::french);
    listen = scene.body()->findChild<ListenButton*>();
    ASSERT_TRUE(listen);
    EXPECT_TRUE(listen->isPlaying());
    EXPECT_EQ(listen->accessibleName(), u"Lecture en cours, arrêter"_s);
    auto* karaoke = scene.body()->findChild<KaraokeText*>();
    ASSERT_TRUE(karaoke);
    EXPECT_EQ(karaoke->accessibleName(), spoken.text);
    auto* revealed = scene.body()->findChild<RevealingText*>();
    ASSERT_TRUE(revealed);
    // The ordinary text stays in the body while the karaoke text stands in for it, and is only
    // hidden.
    EXPECT_TRUE(revealed->isHidden());

    // Word by word, the karaoke text follows the player; the body is not built again for it.
    QWidget* build = scene.build();
    voice.word(spoken.words[2].location);
    EXPECT_EQ(karaoke->location(), spoken.words[2].location);
    voice.word(spoken.words[4].location);
    EXPECT_EQ(karaoke->location(), spoken.words[4].location);
    EXPECT_EQ(scene.build(), build);
    EXPECT_EQ(scene.body()->findChild<KaraokeText*>(), karaoke);
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        scene.root.setFixedEnvironment(test::stillEnvironment(*palette));
        test::keepRender(test::renderWidget(scene.root, 2, QColor(128, 128, 128)),
                         u"panel-translation-being-read-"_s +
                             QString::fromLatin1(test::paletteName(*palette)));
    }

    player.stop();
    // Each widget is searched for afresh, as the end of the reading may replace the build that
    // held the earlier ones.
    EXPECT_FALSE(scene.body()->findChild<KaraokeText*>()) << "the end of the reading shows the text again";
    EXPECT_FALSE(scene.body()->findChild<RevealingText*>()->isHidden());
    EXPECT_FALSE(scene.body()->findChild<ListenButton*>()->isPlaying());
}

// Hovering the wide layout's paragraphs moves the paragraph the player reads only in a translation: a
// rephrasing is never read aloud, so it leaves the player's focused paragraph alone.
TEST(ResultPanelHosting, OnlyAWideTranslationSetsTheParagraphThePlayerReads) {
    const QString text = paragraphs(8);
    struct Row {
        WritingMode mode;
        QString reply;
        // The paragraph the player should have after both hovers: 2 for the translation, as the
        // later hover wins over 1, and none for the rephrasing, where neither hover may reach the
        // player.
        std::optional<int> focused;
    };
    const Row rows[] = {
        {WritingMode::translate, translationReply(text), 2},
        {WritingMode::rephrase, rephraseReply(text), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.mode));
        HostScene scene;
        test::FrenchSpeech voice;
        SpeechPlayer player{&voice};
        scene.root.setPlayer(&player);
        scene.h.select(text);
        scene.h.reply(row.reply);
        runTask(scene.h.session.start(row.mode));
        settle();
        auto* wide = qobject_cast<LongRewriteBody*>(scene.body());
        ASSERT_TRUE(wide) << "the wide layout";
        // Without pairs, the source paragraph hovered below would have no result paragraph to
        // stand for.
        ASSERT_TRUE(wide->plan().pairs);
        wide->paragraphEntered(1, false); // a source paragraph, paired
        wide->paragraphEntered(2, true);  // a result paragraph
        EXPECT_EQ(player.focusedParagraph(), row.focused);
    }
}

TEST(ResultPanelHosting, AWideCorrectionWhileLoadingHasNoOptionsInItsHeader) {
    HostScene scene;
    const QString text = paragraphs(7);
    // The reply repeats the text unchanged, which does not matter here: it stays behind the gate
    // until the scene is destroyed, and the checks see only the loading state.
    scene.hold(WritingMode::correct, text, ScriptedReply::withText(correctionReply(text)));
    scene.h.timer->advance(PanelRootView::pillAlone);
    auto* wide = qobject_cast<LongRewriteBody*>(scene.body());
    ASSERT_TRUE(wide);
    EXPECT_FALSE(wide->findChild<SegmentedTrack*>()) << "no tone row for a correction";
    const QStringList texts = test::shownTexts(*wide);
    EXPECT_FALSE(texts.contains(u"Ton"_s));
    // The total is that of paragraphs(7), and with nothing streamed yet the progress stands at the
    // first.
    EXPECT_TRUE(texts.contains(u"Paragraphe 1 sur 7"_s));
    const auto* orb = wide->findChild<OrbDiscView*>();
    ASSERT_TRUE(orb) << "the orb leads the paragraph progress";
    EXPECT_EQ(orb->size(), QSize(24, 24));
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        scene.root.setFixedEnvironment(test::stillEnvironment(*palette));
        test::keepRender(test::renderWidget(scene.root, 2, QColor(128, 128, 128)),
                         u"panel-wide-correction-loading-"_s +
                             QString::fromLatin1(test::paletteName(*palette)));
    }
}
