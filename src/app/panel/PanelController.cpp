/*
 * Connects the writing session to a floating window. Starting a run sets the size limits and
 * launches a session task; each change of the session then comes back through one sync step, which
 * plays effects, announces the phase and shows, focuses or hides the window. Sizes reported by the
 * root view lead to placement, whose state lasts from the first placing until the window hides.
 * Keys, button callbacks and activity outside the window turn into session calls. While a result
 * is being written into the host, a flag keeps sync and outside focus changes from touching the
 * hidden window.
 */
#include "panel/PanelController.h"

#include "access/AccessibilityPermission.h"
#include "access/AtspiBus.h"
#include "designsystem/WindowCut.h"
#include "kit/app/Log.h"
#include "kit/models/Paragraphs.h"
#include "kit/session/AssistSession.h"
#include "kit/settings/AppSettings.h"
#include "panel/Announcer.h"
#include "panel/PanelAnnouncement.h"
#include "panel/PanelKeys.h"
#include "panel/PanelPlacement.h"
#include "panel/PanelRootView.h"
#include "panel/PanelViewport.h"
#include "panel/ReplacementOverlay.h"
#include "panel/RewardToast.h"
#include "panel/SpeechPlayer.h"
#include "platform/CanberraSound.h"
#include "platform/RawInputMonitor.h"
#include "platform/WindowActivation.h"
#include "results/RunText.h"
#include "shell/DesktopAppearance.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace corvane {

namespace {

// A session operation started and left to run; its failures are the session's to show.
void detach(QCoro::Task<> task) {
    // The task is a parameter, not a capture: parameters live in the coroutine's own frame until
    // it ends, while this lambda is gone at the end of the statement. Exceptions have no caller
    // left to reach, so they are logged here.
    [](QCoro::Task<> running) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (const std::exception& error) {
            qCWarning(lcApp, "A panel action failed: %s", error.what());
        }
    }(std::move(task));
}

double primaryHeight() {
    QScreen* primary = QGuiApplication::primaryScreen();
    // Zero when no screen is connected.
    return primary ? primary->geometry().height() : 0;
}

QList<PanelPlacement::Screen> deskScreens(const DeskGeometry& desk) {
    QList<PanelPlacement::Screen> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens << PanelPlacement::Screen{desk.toDesk(QRectF(screen->geometry())),
                                          desk.toDesk(QRectF(screen->availableGeometry()))};
    return screens;
}

// The screen under the pointer comes first, then the primary one, then the first in the list. With
// no screens the result is null, which callers must test.
QScreen* targetScreen() {
    if (QScreen* under = QGuiApplication::screenAt(QCursor::pos()))
        return under;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    return QGuiApplication::screens().value(0);
}

// Whether the panel's focused text view has text selected: Ctrl+C then copies that text itself.
bool focusedTextHasSelection(QWidget* panel) {
    // This is the child that holds the focus within the panel's window, which may be null; the
    // casts then fail and the answer is false.
    QWidget* focus = panel->focusWidget();
    if (auto* edit = qobject_cast<QTextEdit*>(focus))
        return edit->textCursor().hasSelection();
    if (auto* label = qobject_cast<QLabel*>(focus))
        return label->hasSelectedText();
    if (auto* text = qobject_cast<RunText*>(focus))
        return text->isSelectable() && !text->selectedText().isEmpty();
    return false;
}

} // namespace

FloatingPanel::FloatingPanel(std::function<bool(QKeyEvent*)> onKey)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_onKey(std::move(onKey)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("floatingPanel"));
    setFocusPolicy(Qt::StrongFocus);
    // A filter on the application sees a key before the widget it is meant for, so panel shortcuts
    // work whichever child has the focus.
    qApp->installEventFilter(this);
}

FloatingPanel::~FloatingPanel() {
    qApp->removeEventFilter(this);
}

bool FloatingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_onKey)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter receives the events of every widget in the application; keys for other windows
    // pass on untouched.
    if (!widget || widget->window() != this)
        return false;
    // True swallows the key; false lets it go on to the focused widget, for instance to scroll or
    // extend a selection.
    return m_onKey(static_cast<QKeyEvent*>(event));
}

void FloatingPanel::mousePressEvent(QMouseEvent* event) {
    // Presses that a control takes never get here: they are accepted on the way.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressedAt = event->globalPosition().toPoint();
    event->accept();
}

void FloatingPanel::mouseMoveEvent(QMouseEvent* event) {
    // The move starts once the pointer travels with the button held: a window manager asked to move a
    // window after the button went up would carry it along until the next click.
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    // Horizontal and vertical travel are added: with a drag distance of 10, a move of 6 and 3 is
    // still a click, and 6 and 4 starts the drag.
    if ((event->globalPosition().toPoint() - *m_pressedAt).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // Cleared before the system is asked, so one press starts at most one move, even if the
    // request is refused.
    m_pressedAt.reset();
    // Set only when the system took over the move; hide() reads it to decide whether the place is
    // worth remembering.
    if (windowHandle() && windowHandle()->startSystemMove())
        m_wasDragged = true;
}

void FloatingPanel::mouseReleaseEvent(QMouseEvent* event) {
    m_pressedAt.reset();
    QWidget::mouseReleaseEvent(event);
}

void FloatingPanel::showEvent(QShowEvent* event) {
    // The mark covers a single showing, so an earlier drag does not count for the next one.
    m_wasDragged = false;
    QWidget::showEvent(event);
}

void FloatingPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Activation changes arrive for gaining and losing it alike; only the loss is reported.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_onDeactivated)
        m_onDeactivated();
}

PanelController::PanelController(AssistSession& session, AppSettings& settings, bool isDrivenRemotely,
                                 Shell shell, Platform platform, QObject* parent)
    : QObject(parent), m_session(session), m_settings(settings), m_isDrivenRemotely(isDrivenRemotely),
      m_shell(std::move(shell)), m_timer(std::move(platform.timer)),
      m_compositor(std::move(platform.compositor)), m_appearance(platform.appearance),
      m_fixedPlace(platform.fixedPlace), m_activatesAtServerTime(platform.activatesAtServerTime),
      m_playRewardSound(std::move(platform.playRewardSound)),
      m_outsideActivity(std::move(platform.outsideActivity)) {
    // Callbacks handed to the window, the views and timers can run when the controller is gone.
    // They hold this guarded pointer and test it before use.
    QPointer<PanelController> self(this);
    m_panel =
        std::make_unique<FloatingPanel>([self](QKeyEvent* event) { return self && self->handleKey(event); });
    m_viewport = std::make_unique<PanelViewport>();
    m_player = std::make_unique<SpeechPlayer>(platform.speech);
    // The timer and compositor are read from the members, because the initialisers have already
    // moved them out of the parameter.
    m_toast = std::make_unique<ToastController>(m_timer, m_compositor);
    m_overlay = std::make_unique<ReplacementOverlayController>(m_timer, m_compositor);
    // Starting from the session's current serials keeps a reward or replacement from before this
    // controller from being played again.
    m_lastRewardSerial = session.rewardSerial();
    m_lastReplacementSerial = session.replacementSerial();
    m_announcer = platform.announcer ? std::move(platform.announcer)
                                     : std::make_unique<AccessibleAnnouncer>(m_panel.get());
    if (!m_playRewardSound) {
        m_sound = std::make_unique<CanberraSound>();
        // Used only when the platform supplies no sound. The callback holds a plain pointer, so
        // the member must live as long as the callback does.
        m_playRewardSound = [sound = m_sound.get()] { sound->play(QStringLiteral("complete")); };
    }
    // Must precede the root view, which is given the finished actions.
    m_actions = makeActions();

    auto* layout = new QVBoxLayout(m_panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The window takes the size its content asks for, so it grows and shrinks with the card.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_root =
        new PanelRootView(session, settings, *m_viewport, m_timer, m_actions, m_appearance, m_panel.get());
    m_root->setPlayer(m_player.get());
    layout->addWidget(m_root);
    // Without a compositor the margins, shadow and halo would be black: the window keeps its card only.
    new WindowCut(m_panel.get(), m_compositor);
    m_root->setSizeCallback([self](QSizeF size) {
        if (self)
            self->contentSizeChanged(size);
    });
    connect(&session, &AssistSession::changed, this, &PanelController::sync);
    // A toast on screen takes a new colour scheme or theme at once, as the panel does.
    const auto restyleToast = [self] {
        if (self)
            self->m_toast->restyle(self->toastEnvironment());
    };
    connect(&settings, &AppSettings::panelThemeChanged, this, restyleToast);
    connect(&settings, &AppSettings::animationLevelChanged, this, restyleToast);
    if (m_appearance)
        connect(m_appearance, &DesktopAppearance::changed, this, restyleToast);
}

PanelController::~PanelController() {
    removeMonitors();
}

// The size limits are set before the session starts, so the first views are laid out for the
// current screen. A missing permission only leads to a prompt; the session starts either way.
void PanelController::run(WritingMode mode) {
    fitViewportToScreen();
    if (!AccessibilityPermission::isGranted() && !m_isDrivenRemotely)
        AccessibilityPermission::prompt();
    detach(m_session.start(mode));
}

void PanelController::run(QuickCommand command) {
    fitViewportToScreen();
    detach(m_session.perform(command));
}

void PanelController::run(WritingMode mode, const QString& text) {
    fitViewportToScreen();
    detach(m_session.start(mode, text));
}

PanelActions PanelController::makeActions() {
    QPointer<PanelController> self(this);
    AssistSession* s = &m_session;
    // Session operations hold the session, which outlives the panel; the rest hold the controller.
    auto task = [self, s](auto operation) {
        // Turns a session operation into a callback for any argument list: moveDetail(1) calls the
        // session's moveDetail with 1 and detaches the returned task. Without the controller the
        // callback does nothing.
        return [self, s, operation](auto... args) {
            if (self)
                detach(operation(*s, args...));
        };
    };
    PanelActions a;
    a.accept = [self] {
        if (self)
            self->accept();
    };
    a.copy = task([](AssistSession& session) { return session.copy(); });
    a.dismiss = [self, s] {
        if (self)
            s->dismiss();
    };
    a.retry = task([](AssistSession& session) { return session.retry(); });
    a.switchMode = task([](AssistSession& session, WritingMode m) { return session.switchMode(m); });
    a.pickTone = task([](AssistSession& session, Tone t) { return session.pickTone(t); });
    a.pickStyle = task([](AssistSession& session, RephraseStyle st) { return session.pickStyle(st); });
    a.swapLanguages = task([](AssistSession& session) { return session.swapLanguages(); });
    a.toggleDetail = task([](AssistSession& session) { return session.toggleDetail(); });
    a.moveDetail = task([](AssistSession& session, int step) { return session.moveDetail(step); });
    a.reviseRule = task([](AssistSession& session, int i) { return session.reviseLaterRule(i); });
    a.reviseNote = task([](AssistSession& session, int i) { return session.reviseLaterNote(i); });
    a.reviewNow = [self, s] {
        if (!self)
            return;
        // The request is dismissed before the review opens, so the two are not left open side by
        // side.
        s->dismiss();
        self->m_shell.openReview();
    };
    a.pickChallengeOption = [self, s](int i) {
        if (self)
            s->pickChallengeOption(i);
    };
    a.revealChallenge = [self, s] {
        if (self)
            s->revealChallenge();
    };
    a.acceptChange = [self, s] {
        if (self)
            s->acceptChange();
    };
    a.ignoreChange = [self, s] {
        if (self)
            s->ignoreChange();
    };
    a.moveChange = [self, s](int step) {
        if (self)
            s->moveChange(step);
    };
    a.selectChange = [self, s](int i) {
        if (self)
            s->selectChange(i);
    };
    a.acceptAllChanges = [self, s] {
        if (self)
            s->acceptAllChanges();
    };
    a.toggleListening = [self] {
        if (self)
            self->toggleListening();
    };
    a.toggleListeningRate = [self] {
        if (self)
            self->m_player->setSlow(!self->m_player->isSlow());
    };
    // The settings open even when the panel is gone.
    a.openAccessibilitySettings = [self, s, open = m_shell.openAccessibilitySettings] {
        // This is a copy of the callback taken when the actions were made, so it needs no
        // controller; the test below guards only the dismissal.
        open();
        if (self)
            s->dismiss();
    };
    a.openModelSettings = [self, s] {
        if (!self)
            return;
        s->dismiss();
        self->m_shell.openSettings(modelSettingsSection);
    };
    return a;
}

bool PanelController::reducesMotion() const {
    return corvane::reducesMotion(m_settings, m_appearance);
}

ThemeEnvironment PanelController::toastEnvironment() const {
    ThemeEnvironment env;
    env.palette = surfacePalette(m_settings, m_appearance);
    env.reducesMotion = reducesMotion();
    return env;
}

// Runs on every session change and again after an accept. Effects and announcements come before
// the accepting check, so they still happen while the window is hidden; everything below that
// check concerns the window.
void PanelController::sync() {
    if (m_session.replacementSerial() != m_lastReplacementSerial) {
        // Noted before anything plays, so one replacement plays at most once. With reduced motion
        // it is noted as well and not made up for later.
        m_lastReplacementSerial = m_session.replacementSerial();
        if (m_session.replacementScene() && !reducesMotion()) {
            ThemeEnvironment env;
            m_overlay->play(*m_session.replacementScene(), env);
        }
    }
    // Handled after the replacement, because rewardEarned asks whether the overlay is playing to
    // decide on a delay.
    if (m_session.rewardSerial() != m_lastRewardSerial) {
        m_lastRewardSerial = m_session.rewardSerial();
        if (m_session.reward())
            rewardEarned(*m_session.reward());
    }
    stopReadingWhatIsGone();
    // A copy, since it becomes the phase the next call compares with.
    const SessionPhase phase = m_session.phase();
    if (const auto text = PanelAnnouncement::message(m_lastPhase, phase))
        m_announcer->announce(*text);
    m_lastPhase = phase;
    // The window was hidden on purpose and must neither reappear nor lose its placement yet;
    // accept() calls sync again when the writing is over.
    if (m_isAccepting)
        return;

    if (phase.isIdle()) {
        hide();
        return;
    }
    if (phase.isLoading()) {
        // Until the selection is known there is nothing to place the panel by, so it stays hidden.
        if (!m_session.selection())
            return;
        // The root may have reported its size before the selection arrived. That size was kept
        // without placing the window, so the placing is made up for here, before the first show.
        if (!m_isPlaced && m_lastContentSize)
            contentSizeChanged(*m_lastContentSize);
    }
    // Loading and drafts leave the keyboard with the application in use; a result or a failure
    // takes it.
    const bool takesFocus = (phase.isResult() || phase.isFailed()) && !m_isDrivenRemotely;
    // Has to be set before show(), which is when it takes effect.
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating, !takesFocus);
    if (!m_panel->isVisible()) {
        m_panel->setWindowOpacity(1);
        m_panel->show();
        m_panel->raise();
        installMonitors();
    }
    // Also covers a panel that has been visible since loading: it gains the focus when its result
    // arrives, without being shown again.
    if (takesFocus && !m_panel->isActiveWindow()) {
        if (m_activatesAtServerTime)
            WindowActivation::activate(m_panel.get());
        else
            m_panel->activateWindow();
        m_panel->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void PanelController::rewardEarned(const Reward& reward) {
    m_shell.onActivity();
    std::optional<QRect> anchor;
    // The place is read now, because the panel may be hidden by the time a delayed toast appears.
    // A panel hidden during an accept still counts while it is placed.
    if (m_panel->isVisible() || m_isPlaced)
        anchor = m_panel->geometry();
    const double delay = m_overlay->isPlaying() ? CorvaneMotion::replaceSettle : 0;
    QPointer<PanelController> self(this);
    m_toast->schedule(reward, delay, [self, anchor](const Reward& r) {
        if (!self)
            return;
        // The sound setting is read when the toast is due, so switching sounds off during the
        // delay still counts.
        if (self->m_settings.soundsEnabled() && self->m_playRewardSound)
            self->m_playRewardSound();
        self->m_toast->present(r, anchor, self->toastEnvironment());
    });
}

void PanelController::stopReadingWhatIsGone() {
    if (!m_player->isPlaying())
        return;
    const auto result = m_session.result();
    // Reading goes on only while the current translation still contains the spoken text. A single
    // paragraph being read therefore survives as long as it stands in the full translation; any
    // other result, or none, stops it.
    if (result && m_player->spoken()) {
        if (const auto* translation = std::get_if<TranslationResult>(&result->value))
            if (translation->translation.contains(m_player->spoken()->text))
                return;
    }
    m_player->stop();
}

void PanelController::toggleListening() {
    const auto result = m_session.result();
    const auto* translation = result ? std::get_if<TranslationResult>(&result->value) : nullptr;
    if (!translation)
        return;
    QString text = translation->translation;
    // The wide layout reads one paragraph at a time; a long text on a screen too narrow for that
    // layout is read whole.
    if (m_session.format() == PanelFormat::long_ &&
        m_viewport->maxGlassWidth() >= CorvaneMetrics::panelWidthLong) {
        const QStringList paragraphs = Paragraphs::split(text);
        // The index is kept within the list: with three paragraphs a focus of 5 reads the last
        // one, index 2, and no focus reads the first. A text that splits into nothing is passed on
        // as it is.
        if (!paragraphs.isEmpty())
            text = paragraphs[std::min<qsizetype>(paragraphs.size() - 1,
                                                  m_player->focusedParagraph().value_or(0))];
    }
    m_player->toggle(text, translation->targetLanguage);
}

void PanelController::accept() {
    const auto result = m_session.result();
    // Nothing happens without a result or while the challenge locks it; the Enter key and the
    // button both come through here.
    if (!result || m_session.isChallengeLocking())
        return;
    const auto& review = m_session.review();
    // With changes still pending, or no way to replace the text, the session handles the accept
    // while the panel stays where it is.
    if ((review && review->pendingCount() > 0) || !m_session.canReplace()) {
        detach(m_session.accept());
        return;
    }
    // Set before the window hides, because hiding it takes away its activation and would otherwise
    // count as the person leaving, which dismisses the session.
    m_isAccepting = true;
    WindowActivation::cancel(m_panel.get());
    m_panel->hide(); // off screen while the text is written into the host
    QPointer<PanelController> self(this);
    // Both values are parameters, so they are copied into the coroutine's frame and outlast this
    // lambda.
    [](QPointer<PanelController> self, AssistSession* session) -> QCoro::Task<> {
        try {
            co_await session->accept();
        } catch (const std::exception& error) {
            qCWarning(lcApp, "Accepting failed: %s", error.what());
        }
        // The controller can be destroyed while the session is writing, so the pointer is tested
        // again after the wait.
        if (!self)
            co_return;
        // Cleared first, or sync would return early. Reached after a failure too, so the panel
        // comes back or is put away according to the phase the session ended in.
        self->m_isAccepting = false;
        self->sync();
    }(self, &m_session);
}

void PanelController::hide() {
    m_player->stop();
    m_player->setFocusedParagraph(std::nullopt);
    // After an accept the window is already hidden but still placed. Testing both makes sure that
    // the monitors and the placement are cleared in that case too.
    if (m_panel->isVisible() || m_isPlaced) {
        if (m_fixedPlace && m_panel->wasDragged()) {
            const int margin = int(PanelPlacement::glassMargin);
            // Stores the corner of the glass, not of the window: with a margin of 20, a window at
            // (100, 50) gives (120, 70).
            m_draggedCorner = m_panel->geometry().topLeft() + QPoint(margin, margin);
        }
        WindowActivation::cancel(m_panel.get());
        m_panel->hide();
        removeMonitors();
        // The next showing starts from scratch, with a new placement and a new pointer position.
        // The dragged corner is kept on purpose.
        m_isPlaced = false;
        m_placedFrame.reset();
        m_placementCursor.reset();
    }
}

bool PanelController::monitorsInstalled() const {
    return m_monitor && m_monitor->isActive();
}

void PanelController::installMonitors() {
    // One set of monitors serves a showing. A panel driven remotely has none, so clicks and keys
    // elsewhere do not close it.
    if (m_monitor || m_isDrivenRemotely)
        return;
    m_monitor = std::make_unique<RawInputMonitor>();
    QPointer<PanelController> self(this);
    // Escape typed in another window: the panel's own Escape arrives as a key event.
    connect(m_monitor.get(), &RawInputMonitor::escapePressed, this, [self] {
        if (self && !self->m_panel->isActiveWindow())
            self->m_session.dismiss();
    });
    connect(m_monitor.get(), &RawInputMonitor::buttonPressed, this, &PanelController::clickedAt);
    m_monitor->start();
    // Without this source the watch on the window's own deactivation is left out as well; Escape
    // and clicks still work.
    if (!m_outsideActivity)
        return;
    // Events of the bus thread, queued to this one; those still queued when the watch goes are dropped. The
    // shell's own top bar and overview take the focus for a moment as windows come and go: not another
    // application.
    m_activityWatch = std::make_unique<QObject>();
    const auto outside = [self](qint32 processID, const QString& name) {
        if (self && processID != QCoreApplication::applicationPid() && name != QLatin1String("gnome-shell"))
            self->dismissFromOutside();
    };
    connect(m_outsideActivity.get(), &AtspiBus::applicationActivated, m_activityWatch.get(), outside);
    connect(m_outsideActivity.get(), &AtspiBus::focusGained, m_activityWatch.get(), outside);
    // An application off the accessibility bus tells nothing: the keyboard leaving for a window that is not
    // ours does (the next active window is known once the event loop has run).
    m_panel->setOnDeactivated([self, watch = QPointer<QObject>(m_activityWatch.get())] {
        if (!watch)
            return;
        // The watch is the timer's context, so a check still waiting when the monitors are removed
        // is dropped. No active window means that the focus left the application, not that it
        // moved to another of its windows.
        QTimer::singleShot(0, watch, [self] {
            if (self && !QApplication::activeWindow())
                self->dismissFromOutside();
        });
    });
}

void PanelController::dismissFromOutside() {
    // Writing back re-activates the host: not the person leaving the panel.
    if (m_isAccepting || !m_panel->isVisible())
        return;
    m_session.dismiss();
}

void PanelController::clickedAt(int button, QPoint devicePosition) {
    // Other buttons, such as 2 or 4, leave the panel open.
    if (button != 1 && button != 3)
        return;
    // Clicks in any window of ours (the panel, the toast's area is click-through) are not "outside".
    const QPoint position = RawInputMonitor::toLogical(devicePosition);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->testAttribute(Qt::WA_TransparentForMouseEvents) &&
            !(window->windowFlags() & Qt::WindowTransparentForInput) &&
            window->frameGeometry().contains(position))
            return;
    }
    // No window of ours lies under the pointer, so the click was meant for something else.
    m_session.dismiss();
}

void PanelController::removeMonitors() {
    // Undoes everything installMonitors set up. It can run when nothing is installed, as from the
    // destructor after hide().
    m_monitor.reset();
    m_activityWatch.reset();
    m_panel->setOnDeactivated({});
}

void PanelController::fitViewportToScreen() {
    QScreen* screen = targetScreen();
    if (!screen)
        return;
    const auto limits = PanelPlacement::viewportLimits(QRectF(screen->availableGeometry()));
    // Without a screen the previous limits stay in force.
    m_viewport->set(limits.maxGlassHeight, limits.maxGlassWidth);
}

void PanelController::contentSizeChanged(QSizeF size) {
    // Both sides must exceed 2, so an empty or collapsed layout does not place the window.
    if (size.width() <= 2 || size.height() <= 2)
        return;
    // Kept before the phase is checked, because sync uses it to place the panel once the selection
    // arrives.
    m_lastContentSize = size;
    const SessionPhase& phase = m_session.phase();
    if (phase.isIdle() || (phase.isLoading() && !m_session.selection()))
        return;
    QScreen* target = targetScreen();
    if (!target)
        return;
    // Window, screens, anchor and pointer are all converted to one desk space before the decision,
    // and the chosen frame is converted back at the end. A value left unconverted would be
    // compared in the wrong coordinates.
    const DeskGeometry desk{primaryHeight()};
    const QList<PanelPlacement::Screen> screens = deskScreens(desk);
    const QRectF frame = desk.toDesk(QRectF(m_panel->geometry()));

    PanelPlacement::Request request;
    request.size = size;
    request.frame = frame;
    request.isPlaced = m_isPlaced;
    // The request carries both the window's present frame and the one last set here; they differ
    // once something else has moved or resized the window.
    if (m_placedFrame)
        request.placedFrame = desk.toDesk(QRectF(*m_placedFrame));
    std::optional<QRectF> visible;
    // A placed panel stays with the screen area found for its own frame, even if the pointer has
    // gone to another screen. Before placing, or when no area is found, the target screen's
    // available area is used.
    if (m_isPlaced)
        visible = PanelPlacement::visibleFrame(frame, screens);
    request.visibleFrame = visible.value_or(desk.toDesk(QRectF(target->availableGeometry())));
    if (m_session.selection() && m_session.selection()->anchor) {
        // Accessibility rectangles are device pixels from the top-left: to logical, then to desk space.
        request.anchor = desk.toDesk(RawInputMonitor::toLogical(*m_session.selection()->anchor));
    }
    request.position = m_settings.panelPosition();
    request.fixedPlace = m_fixedPlace;
    if (m_draggedCorner)
        request.dragged = desk.toDesk(QPointF(*m_draggedCorner));
    // Read once per showing and kept until hide(), so a panel that grows while a draft is written
    // does not follow the pointer.
    if (!m_placementCursor)
        m_placementCursor = desk.toDesk(QPointF(QCursor::pos()));
    request.cursor = *m_placementCursor;

    const PanelPlacement::Decision decision = PanelPlacement::place(request);
    // Only ever set here; hide() clears it. A provisional placement leaves it as it was, so a
    // later size can still place the panel in full.
    if (decision.isFullPlacement)
        m_isPlaced = true;
    const QRect qtFrame = desk.toQt(decision.frame).toRect();
    m_panel->setGeometry(qtFrame);
    // Read back instead of storing the requested frame, since the widget's size limits may have
    // altered it.
    m_placedFrame = m_panel->geometry();
}

// Gathers the session's state, lets PanelKeys choose the command and carries it out. The result
// tells the event filter whether to swallow the key.
bool PanelController::handleKey(QKeyEvent* event) {
    PanelKeys::Press press{event->key(), event->modifiers(), event->nativeScanCode()};
    PanelKeys::Context context;
    context.isFailed = m_session.phase().isFailed();
    context.hasReview = m_session.review().has_value();
    context.isDetailOpen = m_session.detailIndex().has_value();
    context.isChallengePlaying = m_session.challenge().isPlaying();
    // With text selected, the copy shortcut can be left to the text view instead of copying the
    // whole result.
    context.textViewHasSelection = focusedTextHasSelection(m_panel.get());
    const PanelKeys::Command command = PanelKeys::decide(press, context);
    using A = PanelKeys::Action;
    switch (command.action) {
    case A::none:
        // The key goes on to the focused widget.
        return false;
    case A::dismiss:
        m_session.dismiss();
        break;
    case A::acceptAllChanges:
        m_session.acceptAllChanges();
        break;
    case A::accept:
        // Goes through the controller, not straight to the session, because the panel has to be
        // off screen while the text is written.
        accept();
        break;
    case A::moveChange:
        m_session.moveChange(command.argument);
        break;
    case A::moveDetail:
        detach(m_session.moveDetail(command.argument));
        break;
    case A::nextMode:
        detach(m_session.switchToNextMode());
        break;
    case A::copy:
        detach(m_session.copy());
        break;
    case A::toggleDetail:
        detach(m_session.toggleDetail());
        break;
    case A::toggleListening:
        toggleListening();
        break;
    case A::pickChallengeOption:
        m_session.pickChallengeOption(command.argument);
        break;
    }
    // A key with a command is swallowed even if the command had nothing to do, such as accepting
    // without a result.
    return true;
}

} // namespace corvane
