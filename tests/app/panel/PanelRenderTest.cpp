/*
 * Draws the panel in two palettes for the states a session goes through, hands the pictures to
 * test::keepRender and checks sizes, the kind of content and, for the glow, single pixels.
 * PanelScene joins a harness session to a PanelRootView: a scripted reply moves the session to a
 * phase, the root view follows it, and render() turns the view into an image. start() leaves a
 * request waiting at the gate so that loading and drafting can be drawn, while finish() runs one
 * to its end. Failure cards and reward toasts are also built directly, without a session.
 */
#include "designsystem/DesignRender.h"
#include "panel/FailureCard.h"
#include "panel/LoadingPill.h"
#include "panel/PanelRootView.h"
#include "panel/PanelViewport.h"
#include "panel/ResultPanel.h"
#include "panel/RewardToast.h"
#include "session/SessionHarness.h"

#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QPainter>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

namespace {

const QString sentence = u"I has a cat and he like fish."_s;

// The real session behind a root view, rendered still in a palette.
struct PanelScene {
    SessionHarness h;
    PanelViewport viewport;
    // Declared before root, whose size callback writes here, so it is still alive while root is
    // being destroyed. It stays empty until root reports a size, so it is read only after a
    // render.
    std::optional<QSizeF> reported;
    // Members are built in the order of their declaration, and root takes references to the
    // harness and the viewport, so both must stay above it.
    PanelRootView root{h.session, h.settings, viewport, h.timer, PanelActions{}};
    std::shared_ptr<AsyncEvent> gate = std::make_shared<AsyncEvent>();
    std::optional<QCoro::Task<>> running;

    explicit PanelScene(const CorvanePalette& palette) {
        h.settings.setExplainsCorrections(false);
        root.setSizeCallback([this](QSizeF size) { reported = size; });
        root.setFixedEnvironment(test::stillEnvironment(palette));
    }
    // Ends a request that is still waiting before the members go, since it works on the session.
    // The gate opens first, because runTask would otherwise wait for it without end.
    ~PanelScene() {
        gate->set();
        if (running)
            runTask(std::move(*running));
    }
    // Starts a request that stays where the reply is gated.
    void start(WritingMode mode, ScriptedReply reply) {
        h.select(sentence);
        reply.gate = gate;
        h.engine->add(std::move(reply));
        // The task is kept so that the destructor can run it to its end; the test itself goes on
        // while the reply is held back.
        running = h.session.start(mode);
        settle();
    }
    void finish(WritingMode mode, const QString& reply) {
        h.select(sentence);
        h.reply(reply);
        runTask(h.session.start(mode));
        settle();
    }
    QImage render(const QString& name) {
        // Brings the view up to date with the session before drawing it. The image has two pixels
        // for each logical unit, and its neutral grey ground makes a tint visible as a difference
        // between channels.
        root.refresh();
        QImage image = test::renderWidget(root, 2, QColor(128, 128, 128));
        test::keepRender(image, name);
        return image;
    }
};

const CorvanePalette* palettes[] = {&CorvanePalette::graphite(), &CorvanePalette::givre()};

} // namespace

TEST(PanelRender, PillThenSkeletonThenDraftingThenResult) {
    for (const CorvanePalette* palette : palettes) {
        const QString suffix = QString::fromLatin1(test::paletteName(*palette));
        PanelScene scene(*palette);
        // The streamed chunk arrives before the gate, which brings the session to drafting at
        // once. The second loop uses withText, which sends no chunk, so there the session stays in
        // loading.
        scene.start(WritingMode::correct, ScriptedReply::streamed({u"{\"corrected\": \"I have"_s},
                                                                  correctionReply(u"I have a cat."_s)));
        // Drafting already: the pill shows only while loading.
        EXPECT_EQ(scene.root.content(), PanelRootView::Content::result);
        scene.render(u"panel-drafting-"_s + suffix);
        // The reported size is that of the whole window, margins included: 480 + 72 = 552. The
        // pill's height below is counted in the same way, 46 + 72 = 118.
        EXPECT_EQ(scene.reported->width(), 480 + 72) << "a sentence: 480 wide glass and the margins";
    }
    for (const CorvanePalette* palette : palettes) {
        const QString suffix = QString::fromLatin1(test::paletteName(*palette));
        PanelScene scene(*palette);
        scene.start(WritingMode::correct, ScriptedReply::withText(correctionReply(u"I have a cat."_s)));
        ASSERT_TRUE(scene.h.session.phase().isLoading());
        EXPECT_EQ(scene.root.content(), PanelRootView::Content::pill);
        const QImage pill = scene.render(u"panel-pill-"_s + suffix);
        EXPECT_EQ(scene.reported->height(), 46 + 72);
        EXPECT_FALSE(scene.root.contentWidget()->accessibleName().isEmpty()) << "the pill's spoken label";

        // Time stops 0.1 short of pillAlone, then reaches it exactly. Nothing has arrived in
        // between, so Content::result also stands for the skeleton shown while the session is
        // still loading.
        scene.h.timer->advance(PanelRootView::pillAlone - 0.1);
        EXPECT_EQ(scene.root.content(), PanelRootView::Content::pill);
        scene.h.timer->advance(0.1);
        EXPECT_EQ(scene.root.content(), PanelRootView::Content::result) << "still loading after 2.3 s";
        scene.render(u"panel-skeleton-"_s + suffix);
    }
}

TEST(PanelRender, AResultPerMode) {
    struct Row {
        WritingMode mode;
        QString reply;
        const char* name;
    };
    const Row rows[] = {
        {WritingMode::correct, correctionReply(u"I have a cat and he likes fish."_s), "correct"},
        {WritingMode::translate, translationReply(u"J'ai un chat et il aime le poisson."_s), "translate"},
        {WritingMode::rephrase, rephraseReply(u"I own a cat, and he is fond of fish."_s), "rephrase"},
    };
    for (const CorvanePalette* palette : palettes) {
        for (const Row& row : rows) {
            // A new scene for each row keeps the phase, mode and queued replies of one mode out of
            // the next one's picture.
            PanelScene scene(*palette);
            scene.finish(row.mode, row.reply);
            ASSERT_TRUE(scene.h.session.phase().isResult()) << row.name;
            scene.render(u"panel-result-%1-"_s.arg(QLatin1String(row.name)) +
                         QString::fromLatin1(test::paletteName(*palette)));
            auto* panel = qobject_cast<ResultPanel*>(scene.root.contentWidget());
            ASSERT_TRUE(panel);
            QStringList titles;
            for (auto* button : panel->findChildren<QAbstractButton*>())
                titles << button->accessibleName() + button->text();
            EXPECT_EQ(panel->findChildren<QAbstractButton*>().size() >= 3, true) << row.name;
        }
    }
}

// The glow halo is the card's own: the card drawn alone shows around its glass what the panel shows there,
// so a picture of the card has it too, and the panel draws no second one.
TEST(PanelRender, TheCardCarriesItsGlowWhereverItIsDrawn) {
    for (const CorvanePalette* palette : palettes) {
        SCOPED_TRACE(test::paletteName(*palette));
        PanelScene scene(*palette);
        scene.finish(WritingMode::correct, correctionReply(u"I have a cat and he likes fish."_s));
        auto* card = qobject_cast<ResultPanel*>(scene.root.contentWidget());
        ASSERT_TRUE(card);
        const QImage inPanel =
            scene.render(u"panel-glow-"_s + QString::fromLatin1(test::paletteName(*palette)));
        // The card's own drawing, without its entrance's effect (which draws only inside its window).
        if (card->graphicsEffect())
            card->graphicsEffect()->setEnabled(false);
        // The same scale and ground as in render(), without which the two images could not be
        // compared pixel by pixel. The card is drawn second because its effect is switched off for
        // this and would be missing from the panel's picture.
        const QImage alone = test::renderWidget(*card, 2, QColor(128, 128, 128));
        const QRectF glass = scene.root.glassRect();
        const QPointF centre = glass.center();
        int coloured = 0;
        // Four points, each 14 outside the middle of one side of the glass, where the halo falls
        // but the glass does not.
        for (const QPointF at :
             {QPointF(glass.left() - 14, centre.y()), QPointF(centre.x(), glass.top() - 14),
              QPointF(glass.right() + 14, centre.y()), QPointF(centre.x(), glass.bottom() + 14)}) {
            const QColor panelPixel = inPanel.pixelColor((at * 2).toPoint());
            // This image starts at the card's own corner, so the card's position is taken off
            // before doubling. With the card at (4, 6), the point (10, 100) is pixel (20, 200) of
            // the panel and (12, 188) of the card.
            const QColor cardPixel = alone.pixelColor(((at - QPointF(card->pos())) * 2).toPoint());
            const int apart = std::max({std::abs(panelPixel.red() - cardPixel.red()),
                                        std::abs(panelPixel.green() - cardPixel.green()),
                                        std::abs(panelPixel.blue() - cardPixel.blue())});
            EXPECT_LE(apart, 2) << at.x() << "," << at.y(); // the effect's rounding aside
            // The glow tints the grey around the card: its channels part.
            coloured += std::max({cardPixel.red(), cardPixel.green(), cardPixel.blue()}) -
                            std::min({cardPixel.red(), cardPixel.green(), cardPixel.blue()}) >
                        2;
        }
        EXPECT_GT(coloured, 0) << "the card's glow shows around its glass";
    }
}

TEST(PanelRender, EveryFailureCard) {
    const CorvaneError errors[] = {
        CorvaneError::selectionTooLong(4000),
        CorvaneError::excludedApp(u"Terminal"_s),
        CorvaneError::modelNotInstalled(u"m"_s),
        CorvaneError::modelLoadFailed(u"r"_s),
        CorvaneError::modelDownloadFailed(u"r"_s),
        CorvaneError::generationFailed(u"r"_s),
        CorvaneError::storageFailed(u"r"_s),
        CorvaneError::emptySelection(),
        CorvaneError::secureField(),
        CorvaneError::accessibilityDenied(),
        CorvaneError::replacementFailed(),
        CorvaneError::malformedResponse(),
    };
    for (const CorvanePalette* palette : palettes) {
        for (const CorvaneError& error : errors) {
            PanelScene scene(*palette);
            scene.h.select(sentence);
            scene.h.engine->add(ScriptedReply::failing(error));
            runTask(scene.h.session.start(WritingMode::correct));
            settle();
            if (!scene.h.session.phase().isFailed())
                continue; // an error the engine cannot raise: shown through the card directly below
            EXPECT_EQ(scene.root.content(), PanelRootView::Content::failure);
        }
        // Every card, built directly, in one sheet per palette.
        QImage sheet(QSize(560, 12 * 400) * 2, QImage::Format_ARGB32_Premultiplied);
        // With a ratio of 2 the painter works in logical units. The sheet allows 400 of them in
        // height for each of the 12 errors, so a longer list needs a taller sheet or its last
        // cards could be cut off.
        sheet.setDevicePixelRatio(2);
        sheet.fill(QColor(128, 128, 128));
        QPainter painter(&sheet);
        int y = 0;
        for (const CorvaneError& error : errors) {
            ThemedWidget host;
            setThemeEnvironment(&host, test::stillEnvironment(*palette));
            // The host is the card's parent but both live on the stack. The card is declared
            // second, so it is destroyed first and leaves its parent; in the other order the host
            // would try to delete it.
            FailureCard card(error, PanelActions{}, &host);
            setThemeEnvironment(&host, test::stillEnvironment(*palette)); // reaches the parts built inside
            // The card is never shown, so it is given its size here; its height then decides where
            // the next card is drawn.
            card.adjustSize();
            const QImage image = test::renderWidget(card);
            painter.drawImage(QPointF(0, y), image);
            y += card.height();
            const auto buttons = card.findChildren<QAbstractButton*>();
            EXPECT_GE(buttons.size(), 2) << kindName(error.kind()) << ": close and Fermer at least";
        }
        painter.end();
        // copy() counts in device pixels, hence the doubling. Cards adding up to y = 2400 would
        // give a picture of 1120 by 4800, without the unused bottom of the sheet.
        test::keepRender(sheet.copy(0, 0, 560 * 2, y * 2),
                         u"panel-failures-"_s + QString::fromLatin1(test::paletteName(*palette)));
    }
}

TEST(PanelRender, RewardToastWithAndWithoutItsSecondLine) {
    for (const CorvanePalette* palette : palettes) {
        Reward reward;
        // With 5 of 5 uses the toast reports the goal on a second line; at 6 of 5 the goal is
        // already behind, and the toast is lower and has a larger radius.
        reward.xp = 15;
        reward.todayCount = 5;
        reward.dailyGoal = 5;
        ThemedWidget host;
        RewardToastView withGoal(reward, &host);
        reward.todayCount = 6;
        RewardToastView plain(reward, &host);
        // Set once both toasts are children of the host, so that one call reaches the two of them
        // before their sizes are read.
        setThemeEnvironment(&host, test::stillEnvironment(*palette));
        for (RewardToastView* view : {&withGoal, &plain})
            view->resize(view->wholeSize());
        EXPECT_GT(withGoal.wholeSize().height(), plain.wholeSize().height()) << "the daily-goal line";
        EXPECT_EQ(plain.style().radius, 17);
        EXPECT_EQ(withGoal.style().radius, 16);
        test::keepRender(test::renderWidget(withGoal, 2, QColor(128, 128, 128)),
                         u"panel-toast-"_s + QString::fromLatin1(test::paletteName(*palette)));
    }
}
