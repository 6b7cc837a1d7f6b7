#pragma once

#include "kit/onboarding/OnboardingModel.h"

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
class FlightOverlay;
class ModelCatalogModel;
class OnboardingWindow;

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

private:
    void refreshAccess();
    void makeWindow();

    AppSettings& m_settings;
    OnboardingModel m_model;
    Desktop m_desktop;
    std::function<void(Summary)> m_onFinished;
    std::function<void(Summary)> m_onDismissed;
    std::unique_ptr<OnboardingWindow> m_window;
    QTimer m_accessWatch;
    QPointer<FlightOverlay> m_flight;
};

} // namespace corvane
