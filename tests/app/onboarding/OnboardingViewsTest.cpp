/*
 * Drives the onboarding widgets with clicks, keys and an animation clock moved by hand, then
 * checks what they show and what they write into the model. The Flow fixture joins a settings
 * store, a catalog over a controllable provisioner, the onboarding model and the view, and counts
 * the actions the view asks for. A test prepares that state, opens the view, acts, and usually
 * processes events so the widgets catch up before they are read. Fades also need the clock
 * advanced, the ghosts repainted and deferred deletions delivered. Several tests hand a picture to
 * keepRender along the way.
 */
#include "design/AnimationClock.h"
#include "design/CorvaneMotion.h"
#include "design/CorvaneOnboardingPalette.h"
#include "design/CorvaneType.h"
#include "designsystem/ActionButtons.h"
#include "designsystem/OrbView.h"
#include "designsystem/SegmentedTrack.h"
#include "designsystem/TabularText.h"
#include "kit/app/CorvaneError.h"
#include "kit/async/AsyncEvent.h"
#include "kit/models/ModelCatalogModel.h"
#include "kit/models/ModelProvisioning.h"
#include "kit/onboarding/OnboardingModel.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "menubar/GaugeWidgets.h"
#include "onboarding/FadeGhost.h"
#include "onboarding/OnboardingAccessStep.h"
#include "onboarding/OnboardingDownloadStep.h"
#include "onboarding/OnboardingLanguagesStep.h"
#include "onboarding/OnboardingPieces.h"
#include "onboarding/OnboardingRhythmStep.h"
#include "onboarding/OnboardingSharingStep.h"
#include "onboarding/OnboardingTipView.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWelcomeStep.h"
#include "results/RunText.h"
#include "settings/SettingsControls.h"
#include "shortcuts/FakeKeyGrabber.h"
#include "shortcuts/GlobalShortcuts.h"
#include "support/RenderOutput.h"
#include "support/RunTask.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::testing::settle;

namespace {

// The catalog's model in a chosen state; an install fails at once when told to.
class StateProvisioner final : public ModelProvisioning {
public:
    // Starts as ready, so a Flow has its model installed unless a test says otherwise. After
    // changing this, tests call the catalog's refresh() so that it reads the state again.
    ModelInstallState current = ModelInstallState::ready();
    bool fails = false;
    std::shared_ptr<AsyncEvent> gate; // when set, an install reports 42 % and waits for it

    ModelInstallState state(const LLMModel&) const override { return current; }
    // With a gate, the progress is reported before the wait, so the view has 42 % to show while
    // the install is suspended. A failure is thrown after the gate and leaves the state as it was;
    // success sets it to ready before returning. Without a gate the install runs straight through.
    QCoro::Task<void> install(const LLMModel&, ProgressCallback progress, std::stop_token stop) override {
        if (gate) {
            progress(0.42);
            co_await gate->wait(stop);
        }
        if (fails)
            throw CorvaneError::modelDownloadFailed(
                QStringLiteral("Host huggingface.co not found (config.json)"),
                CorvaneError::DownloadCause::noConnection);
        current = ModelInstallState::ready();
        co_return;
    }
    void remove(const LLMModel&) override { current = ModelInstallState::notInstalled(); }
};

// The tests fill in just the id and the size. The size is above what a signed 32-bit integer can
// hold.
LLMModel fixtureModel() {
    LLMModel model;
    model.id = QStringLiteral("fixture-model");
    model.downloadSizeBytes = 4'200'000'000;
    return model;
}

const ShortcutKeys optionSpace{{QStringLiteral("Alt")}, QStringLiteral("Space")};

// The last value, the desktop's own wording, stays empty, so the keys are named from the
// combination.
ShortcutBinding boundTo(KeyCombination keys) {
    return {ShortcutBinding::State::bound, keys, ShortcutBinding::Reason::none, {}};
}
const ShortcutBinding optionSpaceBound = boundTo({Qt::Key_Space, ShortcutModifier::option});
// The default correct shortcut, held by another program.
const ShortcutBinding heldElsewhere{
    ShortcutBinding::State::notBound,
    KeyCombination{Qt::Key_Space, ShortcutModifier::command | ShortcutModifier::option},
    ShortcutBinding::Reason::heldElsewhere,
    {}};

// By default motion is reduced, the picture is still and the clock stands at 1000 until a test
// advances it. A test that needs to move the clock passes its own and keeps the pointer.
ThemeEnvironment environmentFor(const CorvanePalette& palette, bool still = true,
                                std::shared_ptr<ManualAnimationClock> clock = {}) {
    ThemeEnvironment e;
    e.palette = palette;
    e.reducesMotion = true;
    e.usesStaticBackdrop = still;
    e.clock = clock ? clock : std::make_shared<ManualAnimationClock>(1000);
    return e;
}

// Draws at two pixels per point, so a widget of 880 by 700 gives an image of 1760 by 1400. It
// draws the children without the window background, and works for a widget that was never shown.
QImage render(QWidget& widget) {
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new QImage holds uninitialised memory, so it is cleared before the widget paints over it.
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// The order of the members matters: the catalog needs the provisioner and the model needs the
// settings and the catalog, so each is built after what it uses. The view comes last and is
// destroyed first, while the model it refers to still exists. The callbacks given to the view
// capture this object, so it has to stay where it is once opened.
struct Flow {
    std::shared_ptr<InMemorySettingsStore> store = std::make_shared<InMemorySettingsStore>();
    AppSettings settings{store};
    std::shared_ptr<StateProvisioner> provisioner = std::make_shared<StateProvisioner>();
    std::shared_ptr<ModelCatalogModel> catalog = ModelCatalogModel::create(provisioner, fixtureModel());
    OnboardingModel model{settings, catalog};
    // The view reads both bindings through callbacks, so a test may replace them at any time; the
    // change shows once the view asks again.
    ShortcutBinding correct = optionSpaceBound;
    ShortcutBinding translate = boundTo({Qt::Key_Space, ShortcutModifier::option | ShortcutModifier::shift});
    std::function<void()> recorderChanged;
    int accessRequests = 0;
    int finishes = 0;
    int closes = 0;
    std::unique_ptr<OnboardingView> view;

    OnboardingView& open(const ThemeEnvironment& environment) {
        OnboardingView::Inputs inputs;
        inputs.shortcuts = {[this] { return correct; }, [this] { return translate; }, {}};
        // The callback is kept so that a test can announce a newly recorded shortcut by calling
        // it. A plain widget of fixed size is enough for the layout.
        inputs.recorder = [this](std::function<void()> onChanged) -> QWidget* {
            recorderChanged = std::move(onChanged);
            auto* recorder = new QWidget;
            recorder->setFixedSize(200, 28);
            return recorder;
        };
        inputs.reminderTitle = QStringLiteral("9:00");
        // The three actions only count their calls. Granting the access or finishing the model is
        // left to the test, which lets it check that the view does neither by itself.
        inputs.actions = {[this] { ++accessRequests; }, [this] { ++finishes; }, [this] { ++closes; }};
        inputs.environment = environment;
        view = std::make_unique<OnboardingView>(model, std::move(inputs));
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }
    // Walks the model forward to a step, with or without an open view. It never goes back, so a
    // step already passed fails the final check, as does a step that cannot be left. That check
    // returns from this helper only; the calling test carries on.
    void goTo(OnboardingStep step) {
        // The sharing step cannot be left with a question open, so both are answered up front.
        // Answers already given are kept; otherwise crash reports get no and usage statistics yes.
        model.setSharesCrashReports(model.sharesCrashReports().value_or(false));
        model.setSharesUsageStatistics(model.sharesUsageStatistics().value_or(true));
        while (model.step() != step && int(model.step()) < int(step) && model.canAdvance())
            model.advance();
        ASSERT_EQ(model.step(), step);
        QCoreApplication::processEvents();
    }
    // Gives null when the step on show is of another class, which is why several tests assert on
    // it. The view is asked at each call, so the result follows a change of step.
    template <typename T> T* step() const { return qobject_cast<T*>(view->stepView()); }
    // The model download under way, held at 42 % until `provisioner->gate` is set.
    void startHeldDownload() {
        // The state and the gate are set before the install starts, because the install looks at
        // the gate once, at its beginning. Processing events then lets the 42 % reach the model's
        // observers.
        provisioner->current = ModelInstallState::notInstalled();
        provisioner->gate = std::make_shared<AsyncEvent>();
        catalog->refresh();
        catalog->startInstall();
        QCoreApplication::processEvents();
    }
};

// A live (animated, not still) environment on a clock the test moves.
ThemeEnvironment liveEnvironment(std::shared_ptr<ManualAnimationClock> clock, bool reducesMotion) {
    ThemeEnvironment e = environmentFor(CorvaneOnboardingPalette::look(), false, std::move(clock));
    // The shared helper turns reduce motion on, so the caller's choice is written over it here.
    e.reducesMotion = reducesMotion;
    return e;
}

// Paints every fading picture under `root` once at the clock's time, and lets the finished ones go.
void paintFades(QWidget* root) {
    for (FadeGhost* ghost : root->findChildren<FadeGhost*>())
        ghost->repaint();
    // Processing events does not deliver deferred deletions here, so they are sent explicitly.
    // Without that, a finished ghost would still be found among the children.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Without a point the click lands in the centre. A point of (0, 0) counts as null in Qt, so it
// goes to the centre as well.
void click(QWidget* widget, QPoint at = {}) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    QCoreApplication::processEvents();
}

} // namespace

// Every step in the states worth looking at, in the onboarding's palette and in the dark one (which the
// views must follow through their roles), still as the flight's picture draws them.
TEST(OnboardingViews, EveryStepRenders) {
    struct Case {
        const char* name;
        std::function<void(Flow&)> before; // before the view opens
        std::function<void(Flow&)> after;  // once it shows, then checked
        // The two cases that expect the shortcut recorder turn this off; the others are drawn
        // still.
        bool still = true;
    };
    const std::vector<Case> cases = {
        {"welcome",
         {},
         [](Flow& r) {
             EXPECT_FALSE(r.view->footer()->isVisible()) << "no footer on the welcome";
             auto* welcome = r.step<OnboardingWelcomeStep>();
             ASSERT_NE(welcome, nullptr);
             EXPECT_EQ(r.view->defaultButton(), welcome->startButton());
             const auto* stage = welcome->findChild<WordFlowStage*>();
             ASSERT_NE(stage, nullptr);
             EXPECT_EQ(stage->flowTime(), 6.2) << "a still stage shows the flow at 6.2 s";
         }},
        {"access-not-granted",
         {},
         [](Flow& r) {
             r.goTo(OnboardingStep::access);
             auto* access = r.step<OnboardingAccessStep>();
             ASSERT_NE(access, nullptr);
             EXPECT_EQ(access->status()->text(), QStringLiteral("Pas encore autorisé"));
             EXPECT_TRUE(access->button() && access->button()->isVisible());
             EXPECT_TRUE(access->note()->isVisible() && access->note()->text().contains(u"Qt"));
             // Access is not required to go on. Without it the button reads "Plus tard", and once
             // it is granted "Continuer".
             EXPECT_EQ(r.view->primaryButton()->spec().title, QStringLiteral("Plus tard"));
         }},
        {"access-granted",
         {},
         [](Flow& r) {
             r.goTo(OnboardingStep::access);
             // Granted after the step is on show, so the widgets already there have to follow the
             // change.
             r.model.setAccessGranted(true);
             auto* access = r.step<OnboardingAccessStep>();
             EXPECT_EQ(access->status()->text(), QStringLiteral("Autorisé"));
             EXPECT_EQ(access->button(), nullptr);
             EXPECT_TRUE(access->note()->isVisible()) << "turned on from here: Qt applications open before";
             EXPECT_EQ(r.view->primaryButton()->spec().title, QStringLiteral("Continuer"));
         }},
        {"languages-level",
         {},
         [](Flow& r) {
             r.goTo(OnboardingStep::languages);
             auto* languages = r.step<OnboardingLanguagesStep>();
             EXPECT_TRUE(languages->levelRow()->isVisible());
             SegmentedTrack* picker = languages->levelPicker();
             // The selection carries the level as an integer inside a QVariant, so the enum is
             // converted the same way before the comparison. B2 is what a fresh model starts with.
             EXPECT_EQ(picker->selection(), QVariant(int(CEFRLevel::b2)));
             const SegmentedTrackSpec& spec = picker->spec();
             EXPECT_EQ(SegmentedTrackGeometry::plateRadius(spec), 9);
             EXPECT_EQ(SegmentedTrackGeometry::trackRadius(spec), 12);
             // Flat bold codes, the unselected ones in the secondary ink, on a plate without a shadow.
             for (bool selected : {true, false})
                 EXPECT_EQ(SegmentedTrackGeometry::titleFont(spec, selected),
                           CorvaneType::font(13, QFont::Bold));
             EXPECT_EQ(SegmentedTrackGeometry::titleRole(spec, false), &CorvanePalette::textSecondary);
             EXPECT_FALSE(spec.plateShadow);
             // Two-letter codes are narrower than the floor: five equal 44-point segments, 32 high.
             const QList<QRectF> segments = picker->segmentRects();
             // Stops here when the count is wrong, since the expected size further down is worked
             // out from five segments.
             ASSERT_EQ(segments.size(), 5);
             for (const QRectF& segment : segments)
                 EXPECT_EQ(segment.size(), QSizeF(44, 32));
             // The figures agree on a margin of 3 around the segments: 5 × 44 + 2 × 3 = 226 wide,
             // 32 + 2 × 3 = 38 high, and a track radius of 9 + 3 = 12 around the plate's 9.
             EXPECT_EQ(picker->sizeHint(), QSize(5 * 44 + 6, 38));
         }},
        {"shortcut-untried", {}, [](Flow& r) { r.goTo(OnboardingStep::shortcut); }},
        {"shortcut-recording", [](Flow& r) { r.correct = {}; },
         [](Flow& r) {
             r.goTo(OnboardingStep::shortcut);
             auto* step = r.step<OnboardingShortcutStep>();
             EXPECT_TRUE(step->isRecording()) << "no shortcut: the recorder at once";
             EXPECT_EQ(step->okLink(), nullptr);
         },
         false},
        {"shortcut-held-elsewhere", [](Flow& r) { r.correct = heldElsewhere; },
         [](Flow& r) {
             r.goTo(OnboardingStep::shortcut);
             auto* step = r.step<OnboardingShortcutStep>();
             EXPECT_TRUE(step->isRecording()) << "keys that do not work: the recorder at once";
             EXPECT_EQ(step->keys(), std::nullopt);
             EXPECT_EQ(step->title(), QStringLiteral("Non défini"));
             EXPECT_EQ(step->reason(),
                       QStringLiteral("Ctrl+Alt+Space est déjà pris par un autre programme."));
             // With no keys to press, the button offers to show the correction instead of naming a
             // shortcut that does not work.
             EXPECT_EQ(step->practiceButton()->accessibleName(), QStringLiteral("Voir la correction"));
         },
         false},
        {"shortcut-tried",
         {},
         [](Flow& r) {
             r.goTo(OnboardingStep::shortcut);
             // Goes through the model rather than a click, so this checks that the step shows its
             // card when the model changes.
             r.model.tryShortcut();
             QCoreApplication::processEvents();
             EXPECT_NE(r.step<OnboardingShortcutStep>()->triedCard(), nullptr);
         }},
        {"rhythm", {}, [](Flow& r) { r.goTo(OnboardingStep::rhythm); }},
        {"sharing-unanswered",
         {},
         [](Flow& r) {
             // A first run: both questions open, so the step cannot be left yet.
             while (r.model.step() != OnboardingStep::sharing)
                 r.model.advance();
             // The loop above advances the model directly, because goTo would have answered both
             // questions on the way.
             QCoreApplication::processEvents();
             EXPECT_FALSE(r.view->primaryButton()->isEnabled());
             auto* sharing = r.step<OnboardingSharingStep>();
             for (int question : {0, 1})
                 for (bool yes : {true, false})
                     EXPECT_FALSE(sharing->answer(question, yes)->isOn());
         }},
        {"sharing-answered", {}, [](Flow& r) { r.goTo(OnboardingStep::sharing); }},
        {"download-missing", [](Flow& r) { r.provisioner->current = ModelInstallState::notInstalled(); },
         [](Flow& r) {
             r.goTo(OnboardingStep::download);
             r.provisioner->fails = true;
             r.catalog->startInstall();
             // The install runs as a coroutine, so its failure reaches the widgets only after the
             // pending work has been let through.
             settle();
             auto* download = r.step<OnboardingDownloadStep>();
             // The note gives the general message and then advice chosen by the cause. The
             // technical detail thrown by the provisioner, with its host name, does not appear in
             // it.
             EXPECT_EQ(download->note()->text(),
                       QStringLiteral("Le téléchargement du modèle a échoué.\nPas de connexion : vérifie ton "
                                      "accès à Internet, puis relance le téléchargement."));
             EXPECT_TRUE(download->retryButton()->isVisibleTo(download));
             EXPECT_FALSE(r.view->primaryButton()->isEnabled());
         }},
        {"download-running", [](Flow& r) { r.provisioner->current = ModelInstallState::downloading(0.42); },
         [](Flow& r) {
             // No install runs in this case. The provisioner merely reports a download at 0.42,
             // and the button's percentage comes from that state.
             r.goTo(OnboardingStep::download);
             auto* download = r.step<OnboardingDownloadStep>();
             EXPECT_FALSE(download->retryButton()->isVisibleTo(download));
             EXPECT_EQ(r.view->primaryButton()->spec().title, QStringLiteral("Téléchargement… 42 %"));
         }},
        {"download-held-elsewhere", [](Flow& r) { r.correct = heldElsewhere; },
         [](Flow& r) {
             r.goTo(OnboardingStep::download);
             auto* download = r.step<OnboardingDownloadStep>();
             ASSERT_NE(download->shortcutNote(), nullptr) << "the recap says why and what to do";
             EXPECT_EQ(download->shortcutNote()->text(),
                       QStringLiteral("Ctrl+Alt+Space est déjà pris par un autre programme. Choisis-en un "
                                      "autre dans Réglages › Raccourcis."));
         }},
        {"download-ready",
         {},
         [](Flow& r) {
             r.goTo(OnboardingStep::download);
             EXPECT_EQ(r.step<OnboardingDownloadStep>()->headline()->text(), QStringLiteral("Tout est prêt"));
             EXPECT_TRUE(r.view->primaryButton()->isEnabled());
         }},
    };
    for (const CorvanePalette* palette : {&CorvaneOnboardingPalette::look(), &CorvanePalette::graphite()}) {
        // The palettes are told apart by address, which relies on graphite() returning a reference
        // to the same object at each call.
        const QString paletteName = palette == &CorvanePalette::graphite() ? "graphite" : "look";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A new fixture for each case and palette, so an answer, a step or a failed install
            // does not carry over into the next picture.
            Flow run;
            if (c.before)
                c.before(run);
            // The catalog was created before the case changed the provisioner, so it has to read
            // the state again before the view opens.
            run.catalog->refresh();
            auto clock = std::make_shared<ManualAnimationClock>(1000);
            run.open(environmentFor(*palette, c.still, clock));
            c.after(run);
            clock->advance(1); // a live picture: past the step's entrance
            QCoreApplication::processEvents();
            // A text on several lines keeps them all: nothing shown is cut.
            for (RunText* text : run.view->findChildren<RunText*>())
                if (text->isVisibleTo(run.view.get()) && text->hasHeightForWidth())
                    EXPECT_GE(text->height(), text->heightForWidth(text->width()))
                        << text->text().toStdString();
            const QImage image = render(*run.view);
            // Twice 880 by 700. Content that forced the window to grow would change this size.
            EXPECT_EQ(image.size(), QSize(1760, 1400));
            test::keepRender(image,
                             QStringLiteral("onboarding-%1-%2").arg(QLatin1String(c.name), paletteName));
        }
    }
}

// The leaving step stays as a fading picture under the step coming in, for 0.1 s (0.15 s under reduce
// motion); a still picture shows the new step alone.
TEST(OnboardingViews, ALeavingStepFadesOutUnderTheNextOne) {
    struct Case {
        const char* name;
        bool reducesMotion;
        bool still;
        double lasts; // 0: no fade
    };
    for (const Case c : {Case{"moving", false, false, 0.1}, Case{"reduced", true, false, 0.15},
                         Case{"still", false, true, 0}}) {
        SCOPED_TRACE(c.name);
        Flow run;
        auto clock = std::make_shared<ManualAnimationClock>(1000);
        ThemeEnvironment environment = liveEnvironment(clock, c.reducesMotion);
        environment.usesStaticBackdrop = c.still;
        // The step is reached before the view opens, so access is the first step shown and no
        // earlier transition leaves a ghost to be counted below.
        run.goTo(OnboardingStep::access);
        run.open(environment);
        // Taken before the model advances, because stepView() then returns the step coming in.
        const QRect leavingPlace = run.view->stepView()->geometry();
        run.model.advance();
        QCoreApplication::processEvents();
        QWidget* entering = run.view->stepView();
        const auto ghosts = run.view->findChildren<FadeGhost*>();
        if (c.lasts == 0) {
            EXPECT_TRUE(ghosts.isEmpty());
            continue;
        }
        ASSERT_EQ(ghosts.size(), 1);
        FadeGhost* ghost = ghosts.front();
        EXPECT_EQ(ghost->geometry(), leavingPlace);
        EXPECT_EQ(ghost->parentWidget(), entering->parentWidget());
        const QObjectList& siblings = entering->parentWidget()->children();
        // Qt paints siblings in the order of the child list, later ones on top, so a lower index
        // means the ghost lies beneath.
        EXPECT_LT(siblings.indexOf(ghost), siblings.indexOf(entering)) << "under the step coming in";
        EXPECT_TRUE(ghost->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(ghost->opacity(), 1);

        clock->advance(c.lasts / 2);
        paintFades(run.view.get());
        // Confirms that the ghost still exists before the raw pointer is used again; a finished
        // one would have been deleted by paintFades.
        ASSERT_EQ(run.view->findChildren<FadeGhost*>().size(), 1);
        EXPECT_GT(ghost->opacity(), 0);
        EXPECT_LT(ghost->opacity(), 0.5);
        if (!c.reducesMotion)
            test::keepRender(render(*run.view), QStringLiteral("onboarding-step-leaving"));

        // The extra millisecond takes the clock clearly past the end: 0.05 + 0.051 = 0.101 s for a
        // fade of 0.1 s. Landing exactly on the end would depend on rounding.
        clock->advance(c.lasts / 2 + 0.001);
        paintFades(run.view.get());
        EXPECT_TRUE(run.view->findChildren<FadeGhost*>().isEmpty()) << "gone once faded";
    }
}

// The switch to ready cross-fades the card and the header over 0.25 s: each changed part leaves a fading
// picture while its new look fades in; the new bar shows its fraction at once rather than refilling.
TEST(OnboardingViews, DownloadSwitchToReadyCrossFades) {
    for (const bool reducesMotion : {false, true}) {
        SCOPED_TRACE(reducesMotion ? "reduced" : "moving");
        Flow run;
        // The model starts out missing, so the step first shows its not-ready look and the switch
        // happens while the test is watching.
        run.provisioner->current = ModelInstallState::notInstalled();
        run.catalog->refresh();
        run.goTo(OnboardingStep::download);
        auto clock = std::make_shared<ManualAnimationClock>(1000);
        run.open(liveEnvironment(clock, reducesMotion));
        clock->advance(2); // past the entrance and the bar's growth
        paintFades(run.view.get());
        auto* download = run.step<OnboardingDownloadStep>();
        ASSERT_NE(download, nullptr);

        run.catalog->startInstall(); // downloads, then is ready
        settle();
        EXPECT_EQ(download->headline()->text(), QStringLiteral("Tout est prêt"));
        EXPECT_EQ(download->bar()->drawnFraction(), 1) << "no growth from empty again";
        // Looks under the download step alone, so a ghost left elsewhere in the view by a change
        // of step would not be counted.
        const auto ghosts = download->findChildren<FadeGhost*>();
        if (reducesMotion) {
            EXPECT_TRUE(ghosts.isEmpty()) << "not animated under reduce motion";
            EXPECT_EQ(download->headline()->graphicsEffect(), nullptr);
            continue;
        }
        // Headline, message, title, figure, note, bar and icon.
        EXPECT_EQ(ghosts.size(), 7);
        auto* headlineIn = qobject_cast<QGraphicsOpacityEffect*>(download->headline()->graphicsEffect());
        ASSERT_NE(headlineIn, nullptr);
        // At the moment of the switch the old look is still whole and the new one fully
        // transparent.
        EXPECT_EQ(headlineIn->opacity(), 0);
        EXPECT_NE(download->bar()->graphicsEffect(), nullptr);

        clock->advance(0.1);
        paintFades(run.view.get());
        EXPECT_GT(headlineIn->opacity(), 0);
        EXPECT_LT(headlineIn->opacity(), 1);
        // The part coming in is the exact complement of the one going out. The first ghost can
        // serve for the headline because the fades started together and last equally long.
        EXPECT_NEAR(headlineIn->opacity(), 1 - ghosts.front()->opacity(), 1e-9);
        test::keepRender(render(*run.view), QStringLiteral("onboarding-download-turning-ready"));

        // 0.1 + 0.16 = 0.26 s, just past the 0.25 s of the switch.
        clock->advance(0.16);
        paintFades(run.view.get());
        EXPECT_TRUE(download->findChildren<FadeGhost*>().isEmpty());
        // The effects are taken off at the end rather than left in place at full opacity.
        EXPECT_EQ(download->headline()->graphicsEffect(), nullptr);
        EXPECT_EQ(download->bar()->graphicsEffect(), nullptr);
    }
}

// A picture whose window hides mid-fade goes at once, with no paint to wait for, and what it brought in is
// left fully shown for when the window comes back.
TEST(OnboardingViews, AFadeThatIsNoLongerPaintedEndsAnyway) {
    auto clock = std::make_shared<ManualAnimationClock>(1000);
    ThemedWidget window;
    // Set on the window, from where the child widgets pick up the clock and the motion setting.
    setThemeEnvironment(&window, liveEnvironment(clock, false));
    window.resize(200, 100);
    auto* text =
        onboardingText(QStringLiteral("Tout est prêt"), 15, QFont::Bold, &CorvanePalette::textPrimary);
    text->setParent(&window);
    window.show();
    QCoreApplication::processEvents();
    // The ghost deletes itself, so it is held in a QPointer, which turns null at that moment where
    // a raw pointer would dangle.
    QPointer<FadeGhost> ghost = FadeGhost::leave(text, MotionTiming::curve(CorvaneMotion::easeOut, 0.25));
    ASSERT_TRUE(ghost);
    ghost->bringIn(text);
    ASSERT_NE(text->graphicsEffect(), nullptr);
    // 0.1 s into a fade of 0.25 s: the ghost and the effect on the text both still exist when the
    // window hides.
    clock->advance(0.1);
    paintFades(&window);
    ASSERT_TRUE(ghost);
    window.hide(); // no more paints, and the clock stands still
    // The effect is gone as soon as hide() returns, before any event is processed. The ghost
    // itself goes with the deferred deletion sent below.
    EXPECT_EQ(text->graphicsEffect(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ghost.isNull());
}

// Counts the paints a widget gets.
struct PaintCount : QObject {
    int paints = 0;
    // Returning false passes the event on, so the watched widget still paints while it is being
    // counted.
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A first launch shows the window before the desktop activates it: the welcome's words and orb, and the
// practice step's key caps, stand still until then and move from the activation on. Qt tells only the
// top-level window of its activation, never the widgets inside it.
TEST(OnboardingViews, TheWelcomeAndTheKeysMoveOnceTheWindowIsActive) {
    auto clock = std::make_shared<ManualAnimationClock>(1000);
    Flow run;
    // Opening on the access step and going back later makes the welcome show for the first time
    // while another window is active.
    run.goTo(OnboardingStep::access);
    OnboardingView& view = run.open(liveEnvironment(clock, false));
    // Another window has the activation when the welcome shows.
    QWidget other;
    other.resize(50, 50);
    other.show();
    other.activateWindow();
    // Activation is granted by the window system some time after the request, so the test waits
    // for it and stops if it does not come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    run.model.back();
    QCoreApplication::processEvents();
    ASSERT_FALSE(view.isActiveWindow());
    auto* stage = view.findChild<WordFlowStage*>();
    ASSERT_NE(stage, nullptr);
    auto* orb = stage->findChild<OrbView*>();
    clock->advance(2);
    const double stillTime = stage->flowTime();
    EXPECT_FALSE(orb->frameTime().animating) << "the orb stands still while the window is inactive";

    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Two seconds passed while the window was inactive and one more since, so the flow stands at
    // 3: the waiting time is not taken off once the window is active.
    clock->advance(1);
    EXPECT_NEAR(stage->flowTime(), 3, 1e-9) << "the flow runs from the stage's first showing";
    EXPECT_GT(stage->flowTime(), stillTime);
    EXPECT_TRUE(orb->frameTime().animating);

    // Another window takes the activation: the flow stops where it is.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    const double paused = stage->flowTime();
    // With the activation lost, a further second on the clock must leave the flow time exactly as
    // it was.
    clock->advance(1);
    EXPECT_EQ(stage->flowTime(), paused);
    EXPECT_FALSE(orb->frameTime().animating);

    // The key caps of the practice step, shown while the window is inactive, ask for their frames once
    // it is active again.
    run.goTo(OnboardingStep::shortcut);
    auto* key = view.findChild<BigKey*>();
    ASSERT_NE(key, nullptr);
    QCoreApplication::processEvents();
    other.hide();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    PaintCount count;
    key->installEventFilter(&count);
    // Several paints are asked for because the activation alone may cause one. The manual clock
    // stands still here, so what is counted is the requests for new frames, not a change in the
    // look. The wait runs the real event loop for at most two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return count.paints >= 3; }, 2000)) << "the caps keep pressing";
    key->removeEventFilter(&count);
}

TEST(OnboardingViews, ReturnAndTheFooterFollowTheStep) {
    Flow run;
    // English is what a fresh model has as learned, so a single toggle empties the selection.
    run.model.toggleLearned(Language::english); // nothing learned: the languages step holds
    OnboardingView& view = run.open(environmentFor(CorvaneOnboardingPalette::look()));
    // The key goes to the view and not to a button, so the view has to pass Return on to the
    // current step's default button.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(run.model.step(), OnboardingStep::access) << "Return is the welcome's start";
    EXPECT_TRUE(view.footer()->isVisibleTo(&view));
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(run.model.step(), OnboardingStep::languages);
    EXPECT_FALSE(view.primaryButton()->isEnabled());
    // The dimming effect sits on the button's parent widget, not on the button itself, so that is
    // where its presence and removal are checked.
    EXPECT_NE(view.primaryButton()->parentWidget()->graphicsEffect(), nullptr) << "dimmed";
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(run.model.step(), OnboardingStep::languages) << "Return does nothing while disabled";
    click(run.step<OnboardingLanguagesStep>()->learnedChip(Language::spanish));
    EXPECT_TRUE(view.primaryButton()->isEnabled());
    EXPECT_EQ(view.primaryButton()->parentWidget()->graphicsEffect(), nullptr);

    // Two steps back: from languages to access, then to the welcome.
    click(view.backButton());
    click(view.backButton());
    EXPECT_EQ(run.model.step(), OnboardingStep::welcome);
    EXPECT_TRUE(run.model.isMovingBack());
    EXPECT_FALSE(view.footer()->isVisibleTo(&view)) << "the footer goes with the return to the welcome";
}

// The fixture's model is ready by default, so the last button can be clicked as soon as the view
// opens.
TEST(OnboardingViews, DownloadStepFinishesThroughTheAction) {
    Flow run;
    run.goTo(OnboardingStep::download);
    OnboardingView& view = run.open(environmentFor(CorvaneOnboardingPalette::look()));
    EXPECT_FALSE(view.downloadHintRow()->isVisibleTo(&view)) << "no hint on the download step itself";
    click(view.primaryButton());
    EXPECT_EQ(run.finishes, 1);
    EXPECT_FALSE(run.model.isFinished()) << "the controller finishes the model, not the view";
}

// The last step's button follows the catalog: disabled with the percentage while the model downloads,
// "Commencer" and enabled once it is ready, and Return then finishes.
TEST(OnboardingViews, TheLastButtonFollowsTheDownloadBecomingReady) {
    Flow run;
    // The download is under way before the view is built, so the button has to read the running
    // state at its creation and not only follow later changes.
    run.startHeldDownload();
    run.goTo(OnboardingStep::download);
    OnboardingView& view = run.open(environmentFor(CorvaneOnboardingPalette::look()));
    ASSERT_TRUE(run.catalog->isDownloading());
    EXPECT_FALSE(view.primaryButton()->isEnabled());
    EXPECT_EQ(view.primaryButton()->spec().title, QStringLiteral("Téléchargement… 42 %"));
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(run.finishes, 0);

    // Setting the gate resumes the suspended install. The new state reaches the catalog through
    // the event loop, hence the wait instead of a direct check.
    run.provisioner->gate->set();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.catalog->state().kind == ModelInstallState::Kind::ready; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.primaryButton()->isEnabled());
    EXPECT_EQ(view.primaryButton()->spec().title, QStringLiteral("Commencer"));
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(run.finishes, 1);
}

// A chosen card is drawn once: its fill is even from edge to edge, its glow only outside it.
TEST(OnboardingViews, AChosenCardIsOnePanel) {
    QWidget holder;
    holder.resize(300, 200);
    setThemeEnvironment(&holder, environmentFor(CorvaneOnboardingPalette::look()));
    auto* card = new ChoiceButton(18, true, QBoxLayout::TopToBottom, &holder);
    card->setGeometry(40, 30, 220, 130);
    card->setOn(true);
    holder.show();
    QCoreApplication::processEvents();
    // Filled with opaque white rather than through render(), which clears to transparent: the glow
    // below the card is recognised by its difference from white.
    QImage image(holder.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    holder.render(&image, {}, {}, QWidget::DrawChildren);
    corvane::test::keepRender(image, QStringLiteral("onboarding-choice-on"));
    // Takes a position in points and doubles it, because pixel() counts physical pixels whatever
    // the device ratio.
    const auto at = [&](double x, double y) { return QColor::fromRgba(image.pixel(int(x * 2), int(y * 2))); };
    // The contents rectangle leaves out the margins around the panel, so this is the card's own
    // outline in the holder's coordinates.
    const QRectF shape = QRectF(card->contentsRect()).translated(card->pos());
    const QColor middle = at(shape.center().x(), shape.center().y());
    for (const QPointF p :
         {QPointF(shape.left() + 6, shape.center().y()), QPointF(shape.right() - 6, shape.center().y()),
          QPointF(shape.center().x(), shape.bottom() - 6), QPointF(shape.left() + 20, shape.bottom() - 10)}) {
        const QColor c = at(p.x(), p.y());
        // The differences of the three colour channels are added up, and a sum of up to 6 is
        // accepted. The points lie inside the edges and near a rounded corner, where a second
        // panel or a glow drawn under the fill would show.
        EXPECT_LE(std::abs(c.red() - middle.red()) + std::abs(c.green() - middle.green()) +
                      std::abs(c.blue() - middle.blue()),
                  6)
            << "at " << p.x() << "," << p.y() << ": " << c.name().toStdString() << " vs "
            << middle.name().toStdString();
    }
    EXPECT_NE(at(shape.center().x(), shape.bottom() + 6), QColor(Qt::white)) << "the glow under the card";
}

// A picture of the last step, never shown on screen, draws its bar: 42 % while downloading, full once
// ready. The bar takes the environment handed down to the step, not only the one of its first showing.
TEST(OnboardingViews, TheDownloadBarIsDrawnInAPictureNeverShown) {
    for (const bool ready : {false, true}) {
        Flow run;
        if (!ready)
            run.startHeldDownload();
        // Done before the view exists, so the download step is the first one it builds and no
        // later change of step can set up the bar.
        run.goTo(OnboardingStep::download);
        OnboardingView::Inputs inputs;
        inputs.shortcuts = {[&run] { return run.correct; }, [&run] { return run.translate; }, {}};
        inputs.reminderTitle = QStringLiteral("9:00");
        inputs.environment = environmentFor(CorvaneOnboardingPalette::look());
        // Declared after the fixture and so destroyed before it, since the callbacks above hold
        // references to the fixture. It is sized by hand below because it is never shown.
        OnboardingView view(run.model, std::move(inputs));
        view.resize(880, 700);
        auto* bar = view.findChild<ProgressBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_DOUBLE_EQ(bar->drawnFraction(), ready ? 1.0 : 0.42) << (ready ? "ready" : "downloading");
        corvane::test::keepRender(render(view), ready
                                                    ? QStringLiteral("onboarding-download-ready-unshown")
                                                    : QStringLiteral("onboarding-download-running-unshown"));
        // Releases the install, which would otherwise be left waiting on its gate.
        if (!ready)
            run.provisioner->gate->set();
    }
}

TEST(OnboardingViews, DownloadHintOnTheOtherSteps) {
    Flow run;
    run.provisioner->current = ModelInstallState::downloading(0.42);
    run.catalog->refresh();
    OnboardingView& view = run.open(environmentFor(CorvaneOnboardingPalette::look()));
    // Moves from the welcome to the access step; the hint is not shown on the download step
    // itself.
    run.model.advance();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.downloadHintRow()->isVisibleTo(&view));
    EXPECT_EQ(view.downloadHint()->text(), QStringLiteral("Modèle de langue · 42 %"));
}

// The footer's title counts with tabular digits: the button keeps its width as the percentage moves.
TEST(OnboardingViews, CountingFiguresKeepTheirWidth) {
    OnboardingPrimaryButton button(
        {QStringLiteral("Téléchargement… 11 %"), std::nullopt, 42, 13, 14, QFont::Bold, 22, true});
    // Both titles have two digits, but a 1 is often narrower than a 4 or a 2 in proportional
    // figures, so the widths would differ without tabular ones.
    const int eleven = button.sizeHint().width();
    ActionButtonSpec spec = button.spec();
    spec.title = QStringLiteral("Téléchargement… 42 %");
    button.setSpec(spec);
    EXPECT_EQ(button.sizeHint().width(), eleven);
    const QFont titleFont = CorvaneType::font(14, QFont::Bold);
    // The text's tabular width plus the 22 of padding on each side, so the title is not cut.
    EXPECT_GE(eleven, TabularText::width(spec.title, titleFont) + 2 * 22);
}

TEST(OnboardingViews, RetryStartsADownload) {
    Flow run;
    run.provisioner->current = ModelInstallState::notInstalled();
    run.catalog->refresh();
    run.goTo(OnboardingStep::download);
    run.open(environmentFor(CorvaneOnboardingPalette::look()));
    auto* download = run.step<OnboardingDownloadStep>();
    ASSERT_TRUE(download->retryButton()->isVisibleTo(download));
    click(download->retryButton());
    // With no gate and no failure set, the install started by the click completes here, taking the
    // model from missing to ready.
    settle();
    EXPECT_EQ(run.catalog->state(), ModelInstallState::ready());
    EXPECT_FALSE(download->retryButton()->isVisibleTo(download));
    EXPECT_EQ(download->bar()->fraction(), 1);
}

TEST(OnboardingViews, CloseDotTakesClicksAroundItOnly) {
    Flow run;
    OnboardingView& view = run.open(environmentFor(CorvaneOnboardingPalette::look()));
    CloseDots* dots = view.closeDots();
    // The close dot is 12 across, centred 10 from the control's corner; clicks count 4 beyond its edge.
    click(dots, QPoint(10 + 9, 10));
    // Nine from the centre is outside the dot's radius of 6 but within its reach of 6 + 4 = 10, so
    // the click counts.
    EXPECT_EQ(run.closes, 1);
    // The other two dots are drawn 20 and 40 from the first one's centre. Clicks on them are
    // ignored and the count stays at one.
    click(dots, QPoint(10 + 20, 10)); // the second dot
    click(dots, QPoint(10 + 40, 10)); // the third
    EXPECT_EQ(run.closes, 1);
    EXPECT_EQ(dots->accessibleName(), QStringLiteral("Fermer"));
}

TEST(OnboardingViews, AccessButtonOnlyAsks) {
    Flow run;
    run.goTo(OnboardingStep::access);
    run.open(environmentFor(CorvaneOnboardingPalette::look()));
    auto* access = run.step<OnboardingAccessStep>();
    click(access->button());
    EXPECT_EQ(run.accessRequests, 1);
    EXPECT_FALSE(run.model.isAccessGranted()) << "the state comes from the controller's reading";
    run.model.setAccessGranted(true);
    // Read without processing events first, so the step has to follow the model within the call
    // itself.
    EXPECT_EQ(access->status()->text(), QStringLiteral("Autorisé"));
    run.model.setAccessGranted(false);
    EXPECT_EQ(access->status()->text(), QStringLiteral("Pas encore autorisé"));
    // Asked for again rather than kept from the earlier click, since the step has no button while
    // access is granted.
    EXPECT_NE(access->button(), nullptr) << "revoking brings the button back";
}

TEST(OnboardingViews, LanguageChipsFollowTheModel) {
    Flow run;
    run.goTo(OnboardingStep::languages);
    run.open(environmentFor(CorvaneOnboardingPalette::look()));
    auto* step = run.step<OnboardingLanguagesStep>();
    // Making the learned language native: it turns into "Ta langue", dimmed and disabled.
    click(step->nativeChip(Language::english));
    // English was the one language being learned, so making it native also empties the learned
    // selection.
    EXPECT_EQ(run.model.nativeLanguage(), Language::english);
    LanguageChip* english = step->learnedChip(Language::english);
    EXPECT_EQ(english->look().mark, QStringLiteral("Ta langue"));
    EXPECT_FALSE(english->isEnabled());
    EXPECT_FALSE(step->levelRow()->isVisibleTo(step)) << "nothing learned: no level row";
    // French was native until now and becomes an ordinary language that can be learned.
    EXPECT_EQ(step->learnedChip(Language::french)->look().mark, QStringLiteral("+"));
    click(english);
    EXPECT_TRUE(run.model.learnedLanguages().empty()) << "a disabled chip does nothing";
    click(step->learnedChip(Language::german));
    EXPECT_TRUE(step->levelRow()->isVisibleTo(step));
    EXPECT_TRUE(step->learnedChip(Language::german)->isOn());
}

TEST(OnboardingViews, PracticeStep) {
    Flow run;
    // Emptied before the view opens, so the step starts with its recorder instead of the resting
    // keys.
    run.correct = {};
    run.goTo(OnboardingStep::shortcut);
    run.open(environmentFor(CorvaneOnboardingPalette::look(), false));
    auto* step = run.step<OnboardingShortcutStep>();
    ASSERT_TRUE(step->isRecording());
    // The callback exists only if the view has asked for a recorder; calling an empty one would
    // throw.
    ASSERT_TRUE(run.recorderChanged);
    EXPECT_EQ(step->practiceButton()->accessibleName(), QStringLiteral("Voir la correction"));

    // Recording a shortcut: the keys, the title and "OK" come; "OK" goes back to the resting hint.
    run.correct = optionSpaceBound;
    // The new binding is in place before the callback runs, because the view reads the shortcut
    // again in answer to it.
    run.recorderChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(step->keys(), optionSpace);
    ASSERT_NE(step->okLink(), nullptr);
    EXPECT_EQ(step->practiceButton()->accessibleName(), QStringLiteral("Essayer le raccourci Alt+Space"));
    // Recording a shortcut does not close the recorder by itself; the step stays there until this
    // link is clicked.
    click(step->okLink());
    EXPECT_FALSE(step->isRecording());
    EXPECT_NE(step->modifyLink(), nullptr);

    click(step->practiceButton());
    EXPECT_TRUE(run.model.hasTriedShortcut());
    EXPECT_NE(step->triedCard(), nullptr);
}

// A desktop that asks the person first answers later: the resting step shows the shortcut as not working
// until the answer, then the keys the desktop bound, without a recording in between.
TEST(OnboardingViews, ThePracticeStepFollowsABindingTheDesktopSettlesLater) {
    test::FakeKeyGrabber grabber;
    // Set before the shortcuts are declared, so that they come up pending rather than settled at
    // once.
    grabber.answersLater = true;
    GlobalShortcuts shortcuts(std::make_shared<InMemorySettingsStore>(), &grabber);
    for (const ShortcutName name : {ShortcutName::correct, ShortcutName::translate}) {
        shortcuts.declare(name);
        shortcuts.onKeyUp(name, [] {});
    }
    // Declared after the grabber and the shortcuts, so the view that reads from them is destroyed
    // first. The view is built by hand because open() would connect it to the fixture's own
    // bindings.
    Flow run;
    OnboardingView::Inputs inputs;
    inputs.shortcuts = OnboardingShortcuts::live(shortcuts);
    inputs.environment = environmentFor(CorvaneOnboardingPalette::look(), false);
    run.view = std::make_unique<OnboardingView>(run.model, std::move(inputs));
    run.view->show();
    run.goTo(OnboardingStep::shortcut);
    auto* step = run.step<OnboardingShortcutStep>();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->keys(), std::nullopt) << "never shown as working while the desktop asks";
    EXPECT_EQ(step->reason(), QStringLiteral("Ctrl+Alt+Space attend l'accord du bureau."));

    grabber.answer(ShortcutName::correct, KeyGrabber::Result::grabbed);
    QCoreApplication::processEvents();
    EXPECT_EQ(step->keys(),
              (ShortcutKeys{{QStringLiteral("Ctrl"), QStringLiteral("Alt")}, QStringLiteral("Space")}));
    EXPECT_EQ(step->title(), QStringLiteral("Corriger la sélection"));
    EXPECT_TRUE(step->reason().isEmpty());

    // A refusal of the other shortcut also reaches the step, and must leave the keys of the
    // correct one as they were.
    grabber.answer(ShortcutName::translate, KeyGrabber::Result::refused);
    QCoreApplication::processEvents();
    EXPECT_EQ(step->keys(),
              (ShortcutKeys{{QStringLiteral("Ctrl"), QStringLiteral("Alt")}, QStringLiteral("Space")}));
}

TEST(OnboardingViews, RhythmAndSharingWriteIntoTheModelOnly) {
    Flow run;
    run.settings.setDailyGoal(7);
    // The goal was changed after the model was created, so a restart makes it read the settings
    // again.
    run.model.restart();
    run.goTo(OnboardingStep::rhythm);
    run.open(environmentFor(CorvaneOnboardingPalette::look()));
    auto* rhythm = run.step<OnboardingRhythmStep>();
    for (const DailyRhythm r : allCases<DailyRhythm>())
        EXPECT_FALSE(rhythm->card(r)->isOn()) << "a goal of 7 selects no card";
    click(rhythm->card(DailyRhythm::intensive));
    EXPECT_EQ(run.model.rhythm(), DailyRhythm::intensive);
    EXPECT_TRUE(rhythm->card(DailyRhythm::intensive)->isOn());
    click(rhythm->challengeToggle());
    EXPECT_TRUE(run.model.challengeMode());
    EXPECT_EQ(run.settings.dailyGoal(), 7) << "nothing reaches the settings before the end";

    // goTo answered both questions on its way to the rhythm step, so they are cleared to have the
    // next step open unanswered.
    run.model.setSharesCrashReports(std::nullopt);
    run.model.setSharesUsageStatistics(std::nullopt);
    run.model.advance();
    QCoreApplication::processEvents();
    auto* sharing = run.step<OnboardingSharingStep>();
    ASSERT_NE(sharing, nullptr);
    // The first argument is the question, 0 for crash reports and 1 for usage statistics; the
    // second picks the yes or no button.
    click(sharing->answer(0, false));
    // The answer is optional, and an empty one does not equal false, so this tells a given no from
    // no answer.
    EXPECT_EQ(run.model.sharesCrashReports(), false);
    EXPECT_FALSE(run.view->primaryButton()->isEnabled()) << "one answer is not enough";
    click(sharing->answer(1, true));
    EXPECT_TRUE(run.view->primaryButton()->isEnabled());
    EXPECT_TRUE(sharing->answer(1, true)->isOn());
    EXPECT_FALSE(sharing->answer(1, false)->isOn());
}

TEST(OnboardingTip, MessageWidthAndReplay) {
    int replays = 0;
    struct Case {
        const char* name;
        ShortcutBinding shortcut;
    };
    std::vector<int> heights;
    // Keys a desktop chose come in its own words, however long.
    ShortcutBinding longKeys = optionSpaceBound;
    longKeys.detail = QStringLiteral("Super + Alt + Maj + Ctrl + Page précédente du document");
    for (const Case& c : {Case{"tip-shortcut", optionSpaceBound}, Case{"tip-no-shortcut", {}},
                          Case{"tip-long-shortcut", longKeys}, Case{"tip-held-elsewhere", heldElsewhere}}) {
        // The tip has no parent, so the unique_ptr owns it and deletes it at the end of each turn.
        std::unique_ptr<QWidget> tip(OnboardingTipView::make(c.shortcut, [&] { ++replays; }));
        tip->show();
        QCoreApplication::processEvents();
        // Fits the height to the wrapped message once the pending layout work is done; the width
        // has to stay at 320.
        tip->adjustSize();
        EXPECT_EQ(tip->width(), 320) << c.name << ": it grows in height, never in width";
        heights.push_back(tip->height());
        test::keepRender(render(*tip), QString::fromLatin1(c.name));
        click(static_cast<OnboardingTipView*>(tip.get())->replayButton());
    }
    // One click for each of the four tips.
    EXPECT_EQ(replays, 4);
    // The heights are in the order of the cases: index 0 is the short shortcut and index 2 the
    // long one.
    EXPECT_GT(heights[2], heights[0]) << "long keys wrap onto more lines";
}
