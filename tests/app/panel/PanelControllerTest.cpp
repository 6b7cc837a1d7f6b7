#include "panel/PanelController.h"

#include "panel/Announcer.h"
#include "panel/PanelRootView.h"
#include "panel/RewardToast.h"
#include "panel/SpeechEngine.h"
#include "platform/Compositor.h"
#include "session/SessionHarness.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

namespace {

const QString sentence = u"I has a cat."_s;

class RecordingAnnouncer : public Announcer {
public:
    explicit RecordingAnnouncer(QStringList* log) : m_log(log) {}
    void announce(const QString& text) override { *m_log << text; }

private:
    QStringList* m_log;
};

struct PanelFixture {
    SessionHarness h;
    QStringList announced;
    int sounds = 0;
    std::unique_ptr<PanelController> controller;

    explicit PanelFixture(bool remote = false) {
        h.settings.setExplainsCorrections(false);
        PanelController::Platform platform;
        platform.timer = h.timer;
        platform.compositor = std::make_shared<FixedCompositor>(false);
        platform.announcer = std::make_unique<RecordingAnnouncer>(&announced);
        platform.playRewardSound = [this] { ++sounds; };
        controller = std::make_unique<PanelController>(h.session, h.settings, remote,
                                                       PanelController::Shell{}, std::move(platform));
    }
    QWidget& panel() { return *controller->panel(); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&panel(), &press);
        settle();
    }
};

} // namespace

TEST(PanelController, ShowsOnceCapturedTakesFocusAtTheResultAndHidesWhenIdle) {
    PanelFixture f;
    f.h.select(sentence);
    auto gate = std::make_shared<AsyncEvent>();
    f.h.engine->add(ScriptedReply::gated(gate, correctionReply(u"I have a cat."_s)));
    auto running = f.h.session.start(WritingMode::correct);
    settle();
    ASSERT_TRUE(f.h.session.phase().isLoading());
    EXPECT_TRUE(f.panel().isVisible());
    EXPECT_TRUE(f.panel().testAttribute(Qt::WA_ShowWithoutActivating)) << "no focus while loading";
    EXPECT_TRUE(f.controller->isPlaced());
    EXPECT_EQ(f.controller->rootView()->content(), PanelRootView::Content::pill);

    gate->set();
    runTask(std::move(running));
    settle();
    EXPECT_FALSE(f.panel().testAttribute(Qt::WA_ShowWithoutActivating)) << "takes the keyboard at the result";

    f.key(Qt::Key_Escape);
    EXPECT_TRUE(f.h.session.phase().isIdle());
    EXPECT_FALSE(f.panel().isVisible());
    EXPECT_FALSE(f.controller->isPlaced());
}

TEST(PanelController, AnnouncesDraftsAndTheResultThatFollowsThem) {
    PanelFixture f;
    f.h.select(sentence);
    // The draft stays on screen a while, as a streaming model's does, before the result comes.
    auto reply =
        ScriptedReply::streamed({u"{\"corrected\": \"I have"_s}, correctionReply(u"I have a cat."_s));
    auto gate = std::make_shared<AsyncEvent>();
    reply.gate = gate;
    f.h.engine->add(std::move(reply));
    auto running = f.h.session.start(WritingMode::correct);
    settle();
    ASSERT_TRUE(f.h.session.phase().isDrafting());
    gate->set();
    runTask(std::move(running));
    settle();
    EXPECT_EQ(f.announced, (QStringList{u"Correction en cours d'écriture"_s, u"Correction prête"_s}));
}

TEST(PanelController, KeysReachTheSession) {
    PanelFixture f;
    f.h.select(sentence);
    f.h.reply(correctionReply(u"I have a cat."_s));
    runTask(f.h.session.start(WritingMode::correct));
    settle();
    f.h.reply(translationReply(u"J'ai un chat."_s));
    f.key(Qt::Key_Tab);
    f.h.drain();
    EXPECT_EQ(f.h.session.mode(), WritingMode::translate) << "Tab: the next mode";
    f.key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.h.session.mode(), WritingMode::translate) << "Ctrl+Return without a review does nothing";
}

TEST(PanelController, RewardsFromBeforeAreNeverShownANewOneIsWithItsSound) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.settings.setSoundsEnabled(true);
    h.correct(sentence, correctionReply(u"I have a cat."_s));
    runTask(h.session.copy()); // a use recorded before the panel exists
    h.drain();
    ASSERT_TRUE(h.session.reward());

    int sounds = 0;
    PanelController::Platform platform;
    platform.timer = h.timer;
    platform.compositor = std::make_shared<FixedCompositor>(false);
    QStringList announced;
    platform.announcer = std::make_unique<RecordingAnnouncer>(&announced);
    platform.playRewardSound = [&] { ++sounds; };
    PanelController controller(h.session, h.settings, false, {}, std::move(platform));
    controller.sync();
    h.timer->advance(0);
    EXPECT_FALSE(controller.toast()->window()->isVisible());

    h.correct(u"She go home."_s, correctionReply(u"She goes home."_s));
    runTask(h.session.copy());
    h.drain();
    h.timer->advance(0);
    EXPECT_TRUE(controller.toast()->window()->isVisible());
    EXPECT_EQ(sounds, 1);
    h.timer->advance(1.6 + 0.25 + 0.01);
    settle();
}
