#pragma once

#include "design/ThemeEnvironment.h"
#include "kit/models/QuickCommand.h"
#include "kit/session/AssistSessionState.h"
#include "kit/settings/SettingChoices.h"
#include "panel/Announcer.h"
#include "panel/PanelActions.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppSettings;
class AssistSession;
class AtspiBus;
class CanberraSound;
class Compositor;
class DesktopAppearance;
class PanelRootView;
class PanelViewport;
class RawInputMonitor;
class ReplacementOverlayController;
class SessionTimer;
class SpeechEngine;
class SpeechPlayer;
class ToastController;
struct Reward;

// The one window of the panel: frameless, above other windows, shown without activation. It takes the
// keyboard only when the controller asks (a result or a failure). Every key pressed in it, whichever of
// its widgets has the focus (Tab included), is offered to the controller first; what the controller does
// not use goes on to the widget. A press that no control takes (the glass, the header's free space, a
// text that does not select) and then travels moves the window with the pointer, through the window
// manager.
class FloatingPanel : public QWidget {
    Q_OBJECT

public:
    explicit FloatingPanel(std::function<bool(QKeyEvent*)> onKey);
    ~FloatingPanel() override;

    // Called when the panel loses the keyboard.
    void setOnDeactivated(std::function<void()> onDeactivated) { m_onDeactivated = std::move(onDeactivated); }
    // The person moved the panel by hand since it was last shown.
    bool wasDragged() const { return m_wasDragged; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<bool(QKeyEvent*)> m_onKey;
    std::function<void()> m_onDeactivated;
    std::optional<QPoint> m_pressedAt; // global, while a press that may start a move is held
    bool m_wasDragged = false;
};

// The spine of the floating panel: follows the assist session and, after each change, reconciles the
// window with it (sync): plays the replacement animation, schedules the reward toast, stops speech whose
// text has gone, announces the phase, and shows, focuses or hides the window. It places the window next
// to the selection, turns keys into session operations, and dismisses on Escape or a click in another
// application (watched through XInput2 while the panel is on screen, never when driven remotely). In a
// Wayland session, where XInput2 sees no click on native windows, it also dismisses when the accessibility
// bus reports another application activated or focused, and when the panel loses the keyboard to a window
// not its own.
//
// Focus: from the first result or failure on, the panel takes the X input focus (the host keeps its
// selection: GTK and Qt text fields keep it when their window loses focus); before that typing stays
// with the host. Write-back re-activates the host window before any synthetic paste.
//
// Threads: GUI thread; every callback it hands out holds it through a QPointer.
class PanelController : public QObject {
    Q_OBJECT

public:
    struct Shell {
        std::function<void(int /*SettingsSection*/)> openSettings = [](int) {};
        std::function<void()> openReview = [] {};
        std::function<void()> onActivity = [] {};
        std::function<void()> openAccessibilitySettings = [] {};
    };
    struct Platform {
        std::shared_ptr<SessionTimer> timer;
        std::shared_ptr<Compositor> compositor;
        SpeechEngine* speech = nullptr;
        std::unique_ptr<Announcer> announcer;  // built on the panel when absent
        std::function<void()> playRewardSound; // absent: the desktop's "complete" sound
        // The desktop tells neither where the selection nor where the pointer is (GNOME on Wayland): a
        // panel without an anchor goes where the person last dragged one, or to the top centre of the
        // screen.
        bool fixedPlace = false;
        // The desktop's colour scheme and motion setting, followed live; none: the application palette
        // decides the "system" theme and the desktop never reduces motion.
        DesktopAppearance* appearance = nullptr;
        // The accessibility bus whose activation and focus events tell of activity outside the panel
        // (Wayland sessions); absent on X11.
        std::shared_ptr<AtspiBus> outsideActivity;
        // Ask for the keyboard with a fresh X server time (XWayland under GNOME): Qt's own request carries
        // the time of the last event it saw, which is refused once the person clicked in a native window
        // after it.
        bool activatesAtServerTime = false;
    };

    // The settings section of the model, passed to openSettings.
    static constexpr int modelSettingsSection = 4;

    PanelController(AssistSession& session, AppSettings& settings, bool isDrivenRemotely, Shell shell,
                    Platform platform, QObject* parent = nullptr);
    ~PanelController() override;

    // Run entry points: fit the viewport to the screen under the pointer, then start the session.
    void run(WritingMode mode);
    void run(QuickCommand command);
    void run(WritingMode mode, const QString& text);

    void accept();
    void toggleListening();

    FloatingPanel* panel() const { return m_panel.get(); }
    PanelRootView* rootView() const { return m_root; }
    SpeechPlayer* player() const { return m_player.get(); }
    ToastController* toast() const { return m_toast.get(); }
    ReplacementOverlayController* overlay() const { return m_overlay.get(); }
    const PanelActions& actions() const { return m_actions; }
    bool monitorsInstalled() const;
    bool isPlaced() const { return m_isPlaced; }

    // The reconciliation step (also run after each coalesced session change).
    void sync();
    // Handles a key press on the panel; true when it was used.
    bool handleKey(QKeyEvent* event);

private:
    PanelActions makeActions();
    void hide();
    void installMonitors();
    void removeMonitors();
    void contentSizeChanged(QSizeF size);
    void fitViewportToScreen();
    void rewardEarned(const Reward& reward);
    void stopReadingWhatIsGone();
    bool reducesMotion() const;
    ThemeEnvironment toastEnvironment() const;
    void clickedAt(int button, QPoint devicePosition);
    void dismissFromOutside();

    AssistSession& m_session;
    AppSettings& m_settings;
    bool m_isDrivenRemotely;
    Shell m_shell;
    std::shared_ptr<SessionTimer> m_timer;
    std::shared_ptr<Compositor> m_compositor;
    QPointer<DesktopAppearance> m_appearance;
    bool m_fixedPlace = false;
    bool m_activatesAtServerTime = false;
    std::function<void()> m_playRewardSound;
    std::unique_ptr<CanberraSound> m_sound;

    std::unique_ptr<FloatingPanel> m_panel;
    std::unique_ptr<PanelViewport> m_viewport;
    std::unique_ptr<SpeechPlayer> m_player;
    std::unique_ptr<ToastController> m_toast;
    std::unique_ptr<ReplacementOverlayController> m_overlay;
    std::unique_ptr<Announcer> m_announcer;
    std::unique_ptr<RawInputMonitor> m_monitor;
    std::shared_ptr<AtspiBus> m_outsideActivity;
    std::unique_ptr<QObject> m_activityWatch; // receives the bus's events while the panel is on screen
    PanelActions m_actions;
    PanelRootView* m_root = nullptr;

    qint64 m_lastRewardSerial = 0;
    qint64 m_lastReplacementSerial = 0;
    SessionPhase m_lastPhase = SessionPhase::idle();
    bool m_isPlaced = false;
    std::optional<QSizeF> m_lastContentSize;
    std::optional<QRect> m_placedFrame;
    std::optional<QPointF> m_placementCursor; // desk coordinates
    // Where the person last dragged the panel on a fixed-place desktop: the glass's top-left corner, global.
    std::optional<QPoint> m_draggedCorner;
    bool m_isAccepting = false;
};

} // namespace corvane
