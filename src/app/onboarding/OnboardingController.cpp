#include "onboarding/OnboardingController.h"

#include "access/AccessibilityPermission.h"
#include "kit/app/Log.h"
#include "kit/settings/AppSettings.h"
#include "onboarding/FlightOverlay.h"
#include "onboarding/FlightTarget.h"
#include "onboarding/OnboardingWindow.h"
#include "platform/Compositor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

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
    if (m_flight)
        delete m_flight.data();
}

bool OnboardingController::reducesMotion() const {
    return m_settings.animationLevel() == AnimationLevel::reduced;
}

void OnboardingController::refreshAccess() {
    if (m_desktop.isAccessGranted)
        m_model.setAccessGranted(m_desktop.isAccessGranted());
}

void OnboardingController::makeWindow() {
    m_window = std::make_unique<OnboardingWindow>();
    m_window->setOnCancel([this] { cancel(); });
}

void OnboardingController::show() {
    if (m_window && m_window->isVisible()) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    m_model.restart();
    refreshAccess();
    if (!m_window)
        makeWindow();
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), OnboardingWindow::windowSize);
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_accessWatch.start();
}

void OnboardingController::hide() {
    m_accessWatch.stop();
    if (m_window)
        m_window->hide();
}

void OnboardingController::cancel() {
    m_model.dismiss();
    hide();
    if (m_onDismissed)
        m_onDismissed(m_model.telemetrySummary());
}

void OnboardingController::openAccessSettings() {
    if (m_desktop.requestAccess)
        m_desktop.requestAccess();
    refreshAccess();
}

void OnboardingController::finish() {
    // A run ends once: a second finish (a double click on the last button) must not report it again.
    if (isFlying() || m_model.isFinished())
        return;
    m_model.finish();
    if (!m_model.isFinished())
        return;
    const Summary summary = m_model.telemetrySummary();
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
    const QPixmap picture = m_window->grab();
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
            if (m_onFinished)
                m_onFinished(summary);
        });
    hide();
}

} // namespace corvane
