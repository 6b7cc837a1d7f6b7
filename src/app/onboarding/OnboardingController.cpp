/*
 * Takes the onboarding window from opening to its end and ties the model to the desktop through
 * replaceable functions. show() restarts the model, reads the access state, builds a fresh view
 * and starts the timer that keeps reading that state. A run ends through cancel(), or through
 * finish(), which reports the summary at once or when the flight overlay lands. The window object
 * is kept from one run to the next, while its view is made anew at each opening.
 */
#include "onboarding/OnboardingController.h"

#include "access/AccessibilityPermission.h"
#include "design/CorvaneOnboardingPalette.h"
#include "design/ThemeEnvironment.h"
#include "designsystem/WindowCut.h"
#include "kit/app/Log.h"
#include "kit/settings/AppSettings.h"
#include "onboarding/FlightOverlay.h"
#include "onboarding/FlightTarget.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWindow.h"
#include "platform/Compositor.h"
#include "platform/WindowActivation.h"
#include "shell/DesktopAppearance.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace corvane {

OnboardingController::Desktop
OnboardingController::Desktop::live(std::function<std::optional<QRect>()> iconFrame) {
    return {&AccessibilityPermission::isGranted, &AccessibilityPermission::request, std::move(iconFrame),
            systemCompositor()};
}

OnboardingController::OnboardingController(AppSettings& settings, std::shared_ptr<ModelCatalogModel> catalog,
                                           Desktop desktop, std::function<void(Summary)> onFinished,
                                           std::function<void(Summary)> onDismissed, QObject* parent)
    : QObject(parent), m_settings(settings), m_model(settings, std::move(catalog)),
      m_desktop(std::move(desktop)), m_onFinished(std::move(onFinished)),
      m_onDismissed(std::move(onDismissed)) {
    // Read only: the watch never turns the accessibility bus on.
    m_accessWatch.setInterval(1000);
    connect(&m_accessWatch, &QTimer::timeout, this, &OnboardingController::refreshAccess);
}

OnboardingController::~OnboardingController() {
    if (m_window)
        m_window->removeEventFilter(this); // its timer goes before the window
    // The overlay has no parent to delete it and its callback captures this controller, so it must
    // not outlive it. Deleting it does not call land(), so a flight cut short here is not
    // reported.
    if (m_flight)
        delete m_flight.data();
}

bool OnboardingController::reducesMotion() const {
    // Qualified to reach the free function; the bare name would find this method.
    return corvane::reducesMotion(m_settings, m_desktop.appearance);
}

void OnboardingController::setShortcuts(OnboardingShortcuts shortcuts, OnboardingRecorderFactory recorder) {
    m_shortcuts = std::move(shortcuts);
    m_recorder = std::move(recorder);
}

void OnboardingController::setIconFrame(std::function<std::optional<QRect>()> iconFrame) {
    m_desktop.iconFrame = std::move(iconFrame);
}

bool OnboardingController::isWindowActive() const {
    return m_window && m_window->isVisible() && m_window->isActiveWindow();
}

OnboardingView* OnboardingController::view() const {
    return m_window ? qobject_cast<OnboardingView*>(m_window->content()) : nullptr;
}

bool OnboardingController::takePracticeShortcut() {
    if (!isWindowActive() || !m_model.interceptsShortcut())
        return false;
    m_model.tryShortcut();
    front();
    return true;
}

void OnboardingController::front() {
    WindowActivation::activate(m_window.get());
}

// Returns a view without a parent, so the caller decides who owns it: show() hands it to the
// window, finish() keeps it in a unique_ptr just long enough to take a picture.
OnboardingView* OnboardingController::makeView(const ThemeEnvironment& environment) {
    OnboardingView::Inputs inputs;
    inputs.shortcuts = m_shortcuts;
    inputs.recorder = m_recorder;
    inputs.reminderTitle = title(m_settings.reminderTime());
    inputs.actions = {[this] { openAccessSettings(); }, [this] { finish(); }, [this] { cancel(); }};
    inputs.environment = environment;
    // A null compositor counts as one that is not running.
    inputs.compositorRunning = m_desktop.compositor && m_desktop.compositor->isRunning();
    return new OnboardingView(m_model, std::move(inputs));
}

void OnboardingController::refreshAccess() {
    if (m_desktop.isAccessGranted)
        m_model.setAccessGranted(m_desktop.isAccessGranted());
}

void OnboardingController::makeWindow() {
    m_window = std::make_unique<OnboardingWindow>();
    m_window->setOnCancel([this] { cancel(); });
    new WindowCut(m_window.get(), m_desktop.compositor, {}, [this] {
        // Looked up at each change instead of captured, because show() replaces the view at every
        // opening.
        if (OnboardingView* shown = view())
            shown->setCompositorRunning(m_desktop.compositor->isRunning());
    });
    // However the window goes (hide(), a cancel, the desktop), the bus is no longer read.
    m_window->installEventFilter(this);
}

void OnboardingController::show() {
    if (m_window && m_window->isVisible()) {
        front();
        return;
    }
    // The model is reset and given the current access state before the view is made, so the view
    // is built on this run's state and not the last one's.
    m_model.restart();
    refreshAccess();
    if (!m_window)
        makeWindow();
    ThemeEnvironment environment;
    environment.palette = CorvaneOnboardingPalette::look();
    environment.reducesMotion = reducesMotion();
    // A new view each time is what makes shortcuts, reminder time and motion settings changed
    // since the last opening take effect.
    m_window->setContent(makeView(environment));
    // Opens on the screen under the pointer. screenAt() is null when the pointer is on no screen;
    // the primary one then serves, and with no screen at all the window is not moved.
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), OnboardingWindow::windowSize);
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
    front();
    m_accessWatch.start();
}

bool OnboardingController::eventFilter(QObject* watched, QEvent* event) {
    // Only observes: the event still goes on to the window.
    if (watched == m_window.get() && event->type() == QEvent::Hide)
        m_accessWatch.stop();
    return QObject::eventFilter(watched, event);
}

void OnboardingController::hide() {
    m_accessWatch.stop();
    if (m_window)
        m_window->hide();
}

void OnboardingController::cancel() {
    m_model.dismiss();
    // Hidden before the report, so onDismissed runs with the watch stopped and the window no
    // longer active.
    hide();
    if (m_onDismissed)
        m_onDismissed(m_model.telemetrySummary());
}

void OnboardingController::openAccessSettings() {
    if (m_desktop.requestAccess)
        m_desktop.requestAccess();
    // Read at once so the page need not wait up to a second for the watch; a permission granted
    // later is picked up by the watch while the window shows.
    refreshAccess();
}

void OnboardingController::finish() {
    // A run ends once: a second finish (a double click on the last button) must not report it again.
    if (isFlying() || m_model.isFinished())
        return;
    m_model.finish();
    if (!m_model.isFinished())
        return;
    // Taken now and copied into the flight's callback: the window is hidden during the flight, so
    // a show() in that time would restart the model.
    const Summary summary = m_model.telemetrySummary();
    // Null when the window is not showing; flightTarget() then returns nothing and the run ends
    // without a flight.
    const QScreen* screen = m_window && m_window->isVisible() ? m_window->screen() : nullptr;
    const std::optional<QRect> target =
        flightTarget(reducesMotion(), m_desktop.compositor && m_desktop.compositor->isRunning(),
                     screen ? std::optional(screen->geometry()) : std::nullopt,
                     m_desktop.iconFrame ? m_desktop.iconFrame() : std::nullopt);
    if (!target) {
        hide();
        if (m_onFinished)
            m_onFinished(summary);
        return;
    }
    // The picture is a still rendering of the content, at the screen's pixel ratio.
    ThemeEnvironment still;
    still.palette = CorvaneOnboardingPalette::look();
    still.reducesMotion = true;
    still.usesStaticBackdrop = true;
    // A second view of the same model, with motion off and a static backdrop, is drawn instead of
    // the one on screen. It is deleted when this method returns.
    std::unique_ptr<OnboardingView> stillView(makeView(still));
    // From here on both screen and compositor are non-null, since flightTarget() gives a target
    // only with a known screen and a running compositor.
    const qreal ratio = screen->devicePixelRatio();
    // Allocated in device pixels: at ratio 1.5 a view of 800 x 600 needs 1200 x 900. Setting the
    // ratio on the picture lets render() keep working in logical units.
    QPixmap picture(stillView->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    stillView->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // A pixmap is null when its size is empty or its memory could not be had; the run is still
    // reported.
    if (picture.isNull()) {
        qCCritical(lcApp, "Onboarding: no picture of the window, closed without its flight");
        hide();
        if (m_onFinished)
            m_onFinished(summary);
        return;
    }
    const QRect windowFrame(m_window->pos(), m_window->size());
    m_flight =
        FlightOverlay::fly(picture, windowFrame, target->center(), screen->geometry(), [this, summary] {
            // The overlay is out and deletes itself later: the flight is over now.
            m_flight.clear();
            if (m_onFinished)
                m_onFinished(summary);
        });
    // The overlay covers the screen: a compositor stopping would show its transparent pixels black.
    if (m_flight)
        connect(m_desktop.compositor.get(), &Compositor::runningChanged, m_flight, [this] {
            // Landing early still reports the run through the callback above. m_flight is already
            // empty between the landing and the overlay's deletion, so a change in that gap does
            // nothing.
            if (m_flight && !m_desktop.compositor->isRunning())
                m_flight->land();
        });
    // Last, so that the overlay is already up with the picture in the window's place when the
    // window goes.
    hide();
}

} // namespace corvane
