/*
 * Drives a PanelController through the session of a SessionHarness and checks what the panel
 * shows, announces, plays and copies. Replies are scripted and queued before the request or key
 * that uses them, and time moves only when a test advances the harness timer, which the controller
 * shares. Most tests go through PanelFixture, which builds the controller at once; the last one
 * builds it by hand because a reward has to exist first. Keys are sent straight to a widget, and
 * their effects are read back from the session and from the recorded selections.
 */
#include "panel/PanelController.h"

#include "design/CorvaneMotion.h"
#include "panel/Announcer.h"
#include "panel/PanelRootView.h"
#include "panel/ReplacementOverlay.h"
#include "panel/RewardToast.h"
#include "panel/SpeechEngine.h"
#include "platform/Compositor.h"
#include "results/RunText.h"
#include "session/SessionHarness.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

namespace {

const QString sentence = u"I has a cat."_s;

// Counts the times a widget is hidden.
class HideCounter : public QObject {
public:
    // The counter watches without owning. Qt drops an event filter when either object is
    // destroyed, so the counter can live on the stack beside the panel.
    explicit HideCounter(QWidget* watched) { watched->installEventFilter(this); }
    int hides = 0;

protected:
    // Counting the events catches a panel that hides and comes straight back, which isVisible() at
    // the end of a test would miss. Returning false lets the event go on to the widget, so
    // watching changes nothing.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

// Writes into a list that it does not own. The controller ends up owning the announcer, so the
// list has to outlive the controller.
class RecordingAnnouncer : public Announcer {
public:
    explicit RecordingAnnouncer(QStringList* log) : m_log(log) {}
    void announce(const QString& text) override { *m_log << text; }

private:
    QStringList* m_log;
};

// Member order matters here: controller is declared last and so destroyed first, while the
// session, the settings, the announced list and the sound counter it refers to still exist.
struct PanelFixture {
    SessionHarness h;
    QStringList announced;
    int sounds = 0;
    std::unique_ptr<PanelController> controller;

    explicit PanelFixture(bool remote = false, bool compositing = false) {
        h.settings.setExplainsCorrections(false);
        PanelController::Platform platform;
        platform.timer = h.timer;
        platform.compositor = std::make_shared<FixedCompositor>(compositing);
        platform.announcer = std::make_unique<RecordingAnnouncer>(&announced);
        // The lambda keeps the fixture's address, and the announcer keeps that of the list, so a
        // fixture must stay where it was built.
        platform.playRewardSound = [this] { ++sounds; };
        controller = std::make_unique<PanelController>(h.session, h.settings, remote,
                                                       PanelController::Shell{}, std::move(platform));
    }
    QWidget& panel() { return *controller->panel(); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { keyTo(&panel(), key, modifiers); }
    // A key press delivered where the panel's focused widget would receive it.
    void keyTo(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        // sendEvent calls the target's handlers before it returns and needs no active window, so
        // the tests do not depend on the desktop's keyboard focus.
        QCoreApplication::sendEvent(target, &press);
        settle();
    }
    // Returns the first selectable view whose text contains the fragment, or null when there is
    // none, so callers assert on the pointer before using it.
    RunText* selectableText(const QString& text) {
        for (RunText* view : panel().findChildren<RunText*>())
            if (view->isSelectable() && view->text().contains(text))
                return view;
        return nullptr;
    }
};

// A text long enough for a per-change review, with three changes to decide.
const QString reviewedOriginal = u"I has a cats and they goes home. "_s + QString(120, u'x') + u" end"_s;
// QString::replace edits in place, hence the copy of the constant. Only the opening words change;
// the run of 120 letters and the ending stay the same on both sides.
QString reviewedCorrection() {
    return QString(reviewedOriginal).replace(u"I has a cats and they goes"_s, u"I have a cat and they go"_s);
}
// Each pair holds a word of the original and its counterpart in the correction. These three are
// the changes that the review test counts down from.
const QList<Mistake> reviewedMistakes{{u"has"_s, u"have"_s, u"Accord"_s},
                                      {u"cats"_s, u"cat"_s, u"Pluriel"_s},
                                      {u"goes"_s, u"go"_s, u"Conjugaison"_s}};

} // namespace

TEST(PanelController, ShowsOnceCapturedTakesFocusAtTheResultAndHidesWhenIdle) {
    PanelFixture f;
    f.h.select(sentence);
    // The gate holds the reply back, so the test can look at the panel while the session is still
    // loading.
    auto gate = std::make_shared<AsyncEvent>();
    f.h.engine->add(ScriptedReply::gated(gate, correctionReply(u"I have a cat."_s)));
    auto running = f.h.session.start(WritingMode::correct);
    settle();
    ASSERT_TRUE(f.h.session.phase().isLoading());
    EXPECT_TRUE(f.panel().isVisible());
    EXPECT_TRUE(f.panel().testAttribute(Qt::WA_ShowWithoutActivating)) << "no focus while loading";
    EXPECT_TRUE(f.controller->isPlaced());
    EXPECT_EQ(f.controller->rootView()->content(), PanelRootView::Content::pill);

    // The gate has to open before runTask: the request waits on it and could not finish otherwise.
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
    // The streamed chunk is unfinished JSON, enough to bring the session to its drafting phase;
    // the gate then keeps the final reply from following until the draft has been checked.
    auto gate = std::make_shared<AsyncEvent>();
    reply.gate = gate;
    f.h.engine->add(std::move(reply));
    auto running = f.h.session.start(WritingMode::correct);
    settle();
    ASSERT_TRUE(f.h.session.phase().isDrafting());
    gate->set();
    runTask(std::move(running));
    settle();
    // Comparing the whole list also shows that loading is not announced and that neither text is
    // repeated.
    EXPECT_EQ(f.announced, (QStringList{u"Correction en cours d'écriture"_s, u"Correction prête"_s}));
}

TEST(PanelController, KeysReachTheSession) {
    PanelFixture f;
    f.h.select(sentence);
    f.h.reply(correctionReply(u"I have a cat."_s));
    runTask(f.h.session.start(WritingMode::correct));
    settle();
    // Queued before Tab is pressed, so that the translation requested by the change of mode finds
    // its answer.
    f.h.reply(translationReply(u"J'ai un chat."_s));
    f.key(Qt::Key_Tab);
    f.h.drain();
    EXPECT_EQ(f.h.session.mode(), WritingMode::translate) << "Tab: the next mode";
    f.key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.h.session.mode(), WritingMode::translate) << "Ctrl+Return without a review does nothing";
}

// Ctrl+C over a selection in a result's text copies that selection and records no use; without one it
// copies the whole result through the session.
TEST(PanelController, CtrlCCopiesTheSelectedPartOfAResultTextAndRecordsNothing) {
    PanelFixture f;
    f.h.select(sentence);
    f.h.reply(correctionReply(u"I have a cat."_s));
    runTask(f.h.session.start(WritingMode::correct));
    settle();
    RunText* result = f.selectableText(u"have"_s);
    ASSERT_TRUE(result);
    // A window remembers the child that last asked for focus even when it is not active, so
    // focusWidget() can be checked without a real desktop focus.
    result->setFocus();
    ASSERT_EQ(f.panel().focusWidget(), result);
    // Cleared so that text left by another test cannot satisfy the comparison below.
    QGuiApplication::clipboard()->clear();

    // The position is looked up because the view is only known to contain the word. The selection
    // then runs from there over its four letters.
    const qsizetype have = result->text().indexOf(u"have"_s);
    result->select(have, have + 4);
    f.keyTo(result, Qt::Key_C, Qt::ControlModifier, u"c"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"have"_s);
    EXPECT_TRUE(f.h.selections->copies().isEmpty()) << "the session copied the whole result";
    EXPECT_TRUE(f.h.completions().isEmpty()) << "a use was recorded";

    // An empty range removes the selection, so the same key press now takes the other path: one
    // copy by the session and one recorded use.
    result->select(0, 0);
    f.keyTo(result, Qt::Key_C, Qt::ControlModifier, u"c"_s);
    f.h.drain();
    EXPECT_EQ(f.h.selections->copies(), QStringList{u"I have a cat."_s});
    EXPECT_EQ(f.h.completions().size(), 1);
}

// Return with changes still to decide decides the current one: the panel stays, with its monitors.
TEST(PanelController, ReturnDuringAReviewKeepsThePanel) {
    PanelFixture f;
    f.h.select(reviewedOriginal);
    f.h.reply(correctionReply(reviewedCorrection(), reviewedMistakes));
    runTask(f.h.session.start(WritingMode::correct));
    settle();
    ASSERT_TRUE(f.h.session.review());
    ASSERT_EQ(f.h.session.review()->pendingCount(), 3);
    // Installed once the panel is up, so the count covers only what Return causes. One press takes
    // the pending changes from 3 to 2.
    HideCounter counter(&f.panel());

    f.key(Qt::Key_Return);
    f.h.drain();
    EXPECT_EQ(counter.hides, 0) << "the panel went off screen as for a write-back";
    EXPECT_TRUE(f.panel().isVisible());
    EXPECT_TRUE(f.h.session.phase().isResult());
    EXPECT_EQ(f.h.session.review()->pendingCount(), 2);
    EXPECT_TRUE(f.h.selections->replacements().isEmpty()) << "nothing is written while changes remain";
}

// A reward earned by a write-back waits while the replacement plays over the host, then shows with its
// sound; under a compositor stand-in, so that the replacement really plays.
TEST(PanelController, TheRewardOfAWriteBackWaitsForItsReplacement) {
    PanelFixture f(false, true);
    f.h.settings.setSoundsEnabled(true);
    f.h.selections->framesAnswer = QList<std::optional<QRectF>>{QRectF(100, 200, 60, 18)};
    f.h.select(sentence);
    f.h.reply(correctionReply(u"I have a cat."_s));
    runTask(f.h.session.start(WritingMode::correct));
    settle();

    f.key(Qt::Key_Return);
    f.h.drain();
    ASSERT_EQ(f.h.selections->replacements().size(), 1);
    // Without a replacement in progress the toast would have nothing to wait for, and the check
    // that it is still hidden would prove nothing.
    ASSERT_TRUE(f.controller->overlay()->isPlaying());
    QWidget* toast = f.controller->toast()->window();
    // The clock stops 0.05 short of replaceSettle, then covers the rest. Toast and sound are
    // checked on both sides of that moment, so a reward shown too early fails as surely as one
    // that never comes.
    f.h.timer->advance(CorvaneMotion::replaceSettle - 0.05);
    EXPECT_FALSE(toast->isVisible()) << "the toast came over the replacement";
    EXPECT_EQ(f.sounds, 0);
    f.h.timer->advance(0.05);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(f.sounds, 1);
    f.h.timer->advance(5);
    settle();
}

// Each note's "+ Réviser plus tard" adds that note, the second one included.
TEST(PanelController, ReviseLaterOnTheSecondNoteAddsTheSecondNote) {
    PanelFixture f;
    f.h.select(u"I eat a red apple."_s);
    f.h.reply(compact(QJsonObject{
        {"translation", u"Je mange une pomme rouge."_s},
        {"notes", QJsonArray{QJsonObject{{"term", u"apple"_s}, {"explanation", u"Ici **pomme**."_s}},
                             QJsonObject{{"term", u"red"_s}, {"explanation", u"**rouge**"_s}}}}}));
    runTask(f.h.session.start(WritingMode::translate));
    f.h.drain();
    // Searches the panel afresh at each call. Adding a note changes the buttons, so a list kept
    // from before the click could hold dead pointers and would not show the drop from 2 to 1.
    const auto links = [&] {
        QList<QAbstractButton*> found;
        for (QAbstractButton* button : f.panel().findChildren<QAbstractButton*>())
            if (button->accessibleName() == u"+ Réviser plus tard"_s)
                found << button;
        return found;
    };
    ASSERT_EQ(links().size(), 2);

    links()[1]->click();
    f.h.drain();
    // Notes are numbered from zero, so the second one, "red", is 1. Clicking the second link tells
    // a link bound to its own note from one that adds the first note whatever its place.
    EXPECT_EQ(f.h.session.notesInReviews(), QSet<int>{1});
    EXPECT_EQ(links().size(), 1) << "the first note is still to add";
}

// PanelFixture would create the controller too early here: the first reward must already be in the
// session when the controller is built.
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
    // Declared before the controller, which takes over the announcer that writes here, so the list
    // is destroyed after it.
    QStringList announced;
    platform.announcer = std::make_unique<RecordingAnnouncer>(&announced);
    platform.playRewardSound = [&] { ++sounds; };
    PanelController controller(h.session, h.settings, false, {}, std::move(platform));
    // Makes the controller look at the session as it stands, which gives the old reward its chance
    // to appear before the test checks that it did not.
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
