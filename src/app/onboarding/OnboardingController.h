#pragma once

#include "kit/onboarding/OnboardingModel.h"
#include "onboarding/OnboardingShortcutStep.h"
#include "shortcuts/OnboardingShortcuts.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppSettings;
class Compositor;
class DesktopAppearance;
class FlightOverlay;
class ModelCatalogModel;
class OnboardingView;
class OnboardingWindow;
struct ThemeEnvironment;

// One onboarding run after another: opens the window, keeps the accessibility state current while it
// shows, and ends each run exactly once, with onDismissed (cancelled) or onFinished (after the flight into
// the tray icon, or at once when there is no flight). Made once at launch, lives for the process.
// Threads: GUI thread only; the watch is a timer of that thread.
class OnboardingController : public QObject {
    Q_OBJECT

public:
    using Summary = TelemetryEvent::OnboardingSummary;

    // How the controller reaches the desktop; tests replace any of them.
    struct Desktop {
        std::function<bool()> isAccessGranted;           // the accessibility bus, read afresh
        std::function<void()> requestAccess;             // turns it on or opens its settings; on click only
        std::function<std::optional<QRect>()> iconFrame; // the tray icon in global coordinates, if any
        std::shared_ptr<Compositor> compositor;
        // The desktop's motion setting, read at each opening and at the flight; none: never reduced.
        const DesktopAppearance* appearance = nullptr;
        static Desktop live(std::function<std::optional<QRect>()> iconFrame);
    };

    OnboardingController(AppSettings& settings, std::shared_ptr<ModelCatalogModel> catalog, Desktop desktop,
                         std::function<void(Summary)> onFinished, std::function<void(Summary)> onDismissed,
                         QObject* parent = nullptr);
    ~OnboardingController() override;

    OnboardingModel& model() { return m_model; }
    // None before the first show(); visible exactly while the onboarding shows.
    OnboardingWindow* window() const { return m_window.get(); }
    bool isFlying() const { return !m_flight.isNull(); }

    // Fronts a visible window; otherwise restarts the run and opens the window centred.
    void show();
    // Stops the watch and hides the window, which is kept for the next show().
    void hide();
    // Ends a finished run; does nothing while the model refuses to finish.
    void finish();
    // Ends a cancelled run.
    void cancel();
    // The access step's button.
    void openAccessSettings();

    bool reducesMotion() const;

    // What the shell hands in once its global shortcuts exist: the keys the practice and download steps
    // show, and the recorder of the practice step (liveOnboardingRecorder). Until then the steps show
    // the default keys and no recorder. Takes effect at the next opening.
    void setShortcuts(OnboardingShortcuts shortcuts, OnboardingRecorderFactory recorder);
    // Where the tray icon is, for the closing flight (none: no flight). Replaces the Desktop's.
    void setIconFrame(std::function<std::optional<QRect>()> iconFrame);
    // The correct shortcut was pressed. While the window is the active window and the practice step
    // shows, the press counts as the practice, the window comes to the front and this returns true: the
    // shell then starts no request. Otherwise it returns false and changes nothing.
    bool takePracticeShortcut();
    // Whether the onboarding window has the keyboard.
    bool isWindowActive() const;
    // The window's content, none before the first show().
    OnboardingView* view() const;
    // Whether the accessibility bus is being read: exactly while the window shows.
    bool isWatchingAccess() const { return m_accessWatch.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshAccess();
    void makeWindow();
    OnboardingView* makeView(const ThemeEnvironment& environment);
    void front();

    AppSettings& m_settings;
    OnboardingModel m_model;
    Desktop m_desktop;
    std::function<void(Summary)> m_onFinished;
    std::function<void(Summary)> m_onDismissed;
    std::unique_ptr<OnboardingWindow> m_window;
    OnboardingShortcuts m_shortcuts = OnboardingShortcuts::defaults();
    OnboardingRecorderFactory m_recorder;
    QTimer m_accessWatch;
    QPointer<FlightOverlay> m_flight;
};

} // namespace corvane
