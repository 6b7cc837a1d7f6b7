/*
 * Builds the application's windows, panel, tray icon, onboarding, quick menu and shortcuts, and
 * wires them to the environment's services. shortcuts() and appearance() create their shared
 * objects at first use, so the creation calls can come in different orders. Most calls that show
 * or hide a part do nothing while that part does not exist; the run() calls instead require
 * createPanel() first. The backends given at construction decide how the panel is placed and
 * dismissed and whether the quick menu starts. What is built here keeps references into the
 * environment, which must outlive it.
 */
#include "shell/LiveShellWindows.h"

#include "access/AccessibilityPermission.h"
#include "access/AtspiBus.h"
#include "kit/app/Log.h"
#include "menubar/StatusItemController.h"
#include "onboarding/OnboardingController.h"
#include "onboarding/OnboardingShortcutStep.h"
#include "onboarding/OnboardingTipView.h"
#include "onboarding/OnboardingWindow.h"
#include "panel/PanelController.h"
#include "platform/Compositor.h"
#include "platform/EspeakSpeechEngine.h"
#include "platform/PortalSettings.h"
#include "platform/ShortcutBackends.h"
#include "progress/ProgressWindowView.h"
#include "quickmenu/QuickMenuController.h"
#include "settings/ModelPane.h"
#include "settings/SettingsView.h"
#include "shell/AppEnvironment.h"
#include "shell/DesktopAppearance.h"
#include "shell/LazySpeechEngine.h"
#include "shell/LiveSettingsActions.h"
#include "shortcuts/GlobalShortcuts.h"
#include "shortcuts/HotkeyBinder.h"
#include "shortcuts/ShortcutKeys.h"

#include <QSystemTrayIcon>
#include <QWindow>

namespace corvane {

// The session is dereferenced here, so the environment must already have one.
LiveShellWindows::LiveShellWindows(AppEnvironment& environment, DesktopBackends backends)
    : m_environment(environment), m_session(*environment.session), m_backends(backends) {}

LiveShellWindows::~LiveShellWindows() = default;

GlobalShortcuts& LiveShellWindows::shortcuts() {
    if (!m_shortcuts) {
        // The grabber comes first because GlobalShortcuts receives a plain pointer to it;
        // ownership stays with this object.
        m_grabber = makeKeyGrabber(m_backends);
        m_shortcuts = std::make_unique<GlobalShortcuts>(m_environment.settingsStore, m_grabber.get());
    }
    return *m_shortcuts;
}

DesktopAppearance& LiveShellWindows::appearance() {
    if (!m_appearance) {
        // The appearance must exist before the portal adapter, which takes a reference to it and
        // feeds it. Both are created together, so whoever asks for the appearance also gets the
        // portal's values.
        m_appearance = std::make_unique<DesktopAppearance>();
        m_portalSettings = std::make_unique<PortalSettings>(*m_appearance);
    }
    return *m_appearance;
}

void LiveShellWindows::createWindows(AppEnvironment& environment) {
    // Both factories capture this object and the environment by reference, for use by the
    // coordinator; neither may disappear while m_windows can still call them.
    const auto makeSettings = [this, &environment]() -> QWidget* {
        SettingsView::Inputs inputs{
            *environment.settings,
            *environment.settingsRoute,
            *environment.catalog,
            environment.updater->status(),
            *environment.journal,
            LiveSettingsActions::make(environment),
            BundleInfo::main().version,
            &shortcuts(),
            [](const QString& sizeLabel) { return confirmModelRemoval(sizeLabel, nullptr); },
            &appearance(),
            m_backends.rightClickWatch};
        return new SettingsView(std::move(inputs));
    };
    const auto makeProgress = [this, &environment]() -> QWidget* {
        // Without a progress model the coordinator still receives a widget, an empty one, and not
        // null.
        if (!environment.progressModel)
            return new QWidget;
        auto* view = new ProgressWindowView(*environment.progressModel);
        // Recomputes the motion setting from both of its sources, the application's animation
        // level and the desktop. The view is the context of the two connections below, so they end
        // with it and the captured pointer is not used after its destruction.
        const auto followMotion = [view, settings = environment.settings.get(), desktop = &appearance()] {
            ThemeEnvironment motion;
            motion.reducesMotion = reducesMotion(*settings, desktop);
            view->setEnvironment(motion);
        };
        QObject::connect(environment.settings.get(), &AppSettings::animationLevelChanged, view, followMotion);
        QObject::connect(&appearance(), &DesktopAppearance::changed, view, followMotion);
        // The signals report changes only, so the initial state has to be applied by hand.
        followMotion();
        return view;
    };
    m_windows = std::make_unique<WindowCoordinator>(makeSettings, makeProgress);
}

void LiveShellWindows::showSettings() {
    // A request made before createWindows() is ignored and not remembered.
    if (m_windows)
        m_windows->showSettings();
}

void LiveShellWindows::showProgress() {
    if (m_windows)
        m_windows->showProgress();
}

void LiveShellWindows::createPanel(AppEnvironment& environment, PanelHooks hooks) {
    // Spoken through the sound device (without one the panel offers no listening), started when first asked.
    m_speech = std::make_unique<LazySpeechEngine>(
        [] { return std::make_unique<EspeakSpeechEngine>(EspeakSpeechEngine::Output::device); });
    // Hooks may be empty. openSettings is tested when it is called, and the other two are replaced
    // by functions that do nothing, so the panel can call them without a check. The section
    // arrives as a plain int and is cast back to SettingsSection here.
    PanelController::Shell shell{
        .openSettings =
            [open = hooks.openSettings](int section) {
                if (open)
                    open(static_cast<SettingsSection>(section));
            },
        .openReview = hooks.openReview ? hooks.openReview : [] {},
        .onActivity = hooks.onActivity ? hooks.onActivity : [] {},
        .openAccessibilitySettings = [] { AccessibilityPermission::openSettingsPane(); },
    };
    PanelController::Platform platform;
    platform.timer = environment.timer;
    platform.compositor = systemCompositor();
    // A plain pointer: m_speech stays owned by this object and must live as long as the panel uses
    // it.
    platform.speech = m_speech.get();
    platform.fixedPlace = m_backends.geometry == GeometryBackend::fixedPlace;
    platform.appearance = &appearance();
    // With another dismissal backend, outsideActivity keeps its default value and the
    // accessibility bus is not requested here.
    if (m_backends.dismissal == DismissalBackend::accessibilityEvents)
        platform.outsideActivity = AtspiBus::shared();
    platform.activatesAtServerTime = m_backends.desktop == DesktopKind::gnome;
    m_panel = std::make_unique<PanelController>(*environment.session, *environment.settings, false,
                                                std::move(shell), std::move(platform));
}

void LiveShellWindows::createStatusItem(AppEnvironment& environment, MenuActions actions) {
    // The callback captures this local copy, so it does not need the environment when it runs.
    auto progress = environment.progress;
    m_statusItem = std::make_unique<StatusItemController>(
        *environment.settings, std::move(actions), [progress] { progress->refresh(); }, &appearance());
    // Without a progress model the icon is still created, just not connected to one.
    if (environment.progressModel)
        m_statusItem->showProgressOf(*environment.progressModel);
    // Gives the user a way in when there is no tray to hold the icon.
    m_statusItem->setOnNoTrayHost([this] { showSettings(); });
    m_statusItem->setTipFactory(&OnboardingTipView::make);
    UpdateStatus& updates = environment.updater->status();
    const auto showReminder = [this, &updates] { m_statusItem->setUpdateReminder(updates.pendingVersion()); };
    QObject::connect(&updates, &UpdateStatus::changed, m_statusItem.get(), showReminder);
    // Applies the current state once: a version already pending before the icon existed would
    // otherwise stay unannounced until the next change.
    showReminder();
}

void LiveShellWindows::setStatusItemVisible(bool visible) {
    if (m_statusItem)
        m_statusItem->setVisible(visible);
}

std::optional<QRect> LiveShellWindows::iconFrame() const {
    if (!m_statusItem || !m_statusItem->trayIcon())
        return std::nullopt;
    const QRect frame = m_statusItem->trayIcon()->geometry();
    // Some trays do not report where the icon is, and Qt then gives an empty rectangle. It becomes
    // none, so callers do not place anything at a meaningless position.
    if (!frame.isValid() || frame.isEmpty())
        return std::nullopt;
    return frame;
}

// The icon's frame is passed as a callback and not as a value, so the status item may be created
// later or move, and the onboarding still gets its current place.
void LiveShellWindows::createOnboarding(
    AppEnvironment& environment, std::function<void(const TelemetryEvent::OnboardingSummary&)> onEnded) {
    // Finished and dismissed runs reach the same handler; the summary tells them apart.
    auto desktop = OnboardingController::Desktop::live([this] { return iconFrame(); });
    desktop.appearance = &appearance();
    m_onboarding = std::make_unique<OnboardingController>(*environment.settings, environment.catalog,
                                                          std::move(desktop), onEnded, onEnded);
    m_onboarding->setShortcuts(OnboardingShortcuts::live(shortcuts()), liveOnboardingRecorder(shortcuts()));
}

void LiveShellWindows::showOnboardingTip() {
    // The tip belongs to the icon, so nothing is shown while the icon is missing or hidden.
    if (!m_statusItem || !m_statusItem->isVisible())
        return;
    // The binding is read at the moment of showing, so the tip names the shortcut currently in
    // force.
    m_statusItem->showOnboardingTip(shortcuts().binding(ShortcutName::correct), [this] { showOnboarding(); });
}

bool LiveShellWindows::isOnboardingVisible() const {
    // The controller can exist without a window, hence the middle test.
    return m_onboarding && m_onboarding->window() && m_onboarding->window()->isVisible();
}

bool LiveShellWindows::takeShortcutInOnboarding() {
    // Answers false when no onboarding was created; otherwise the controller decides.
    return m_onboarding && m_onboarding->takePracticeShortcut();
}

void LiveShellWindows::showOnboarding() {
    if (m_onboarding)
        m_onboarding->show();
}

void LiveShellWindows::startQuickMenu(AppEnvironment& environment,
                                      std::function<void(QuickCommand)> onCommand) {
    auto selections = environment.selections;
    // Plain pointers to objects the environment owns; the lambdas below use them for as long as
    // the quick menu lives.
    AppSettings* settings = environment.settings.get();
    AssistSession* session = environment.session.get();
    // The controller is created whether or not the watch can run; only start() depends on the
    // backend. The secure-field setting is read at each peek, so a change applies without
    // rebuilding the menu.
    m_quickMenu = std::make_unique<QuickMenuController>(
        *settings,
        [selections, settings](QPointF point) {
            return selections->peek(point, settings->ignoresSecureFields());
        },
        [session] { return session->isActive(); }, std::move(onCommand), &shortcuts(), &appearance());
    // XInput2 sees no click on a native Wayland window: the right-click watch would never fire there.
    if (m_backends.rightClickWatch)
        m_quickMenu->start();
    else
        qCInfo(lcApp, "Quick menu off: the right-click watch cannot see native Wayland windows");
}

void LiveShellWindows::hideQuickMenu() {
    if (m_quickMenu)
        m_quickMenu->hide();
}

void LiveShellWindows::bindShortcuts(std::function<void(WritingMode)> onMode,
                                     std::function<void()> onReview) {
    m_hotkeys = std::make_unique<HotkeyBinder>(shortcuts(), std::move(onMode), std::move(onReview));
    // Binding comes last, once the binder holds both handlers.
    m_hotkeys->bind();
}

// After createPanel. The panel's run operations fit its viewport to the screen under the pointer themselves.
void LiveShellWindows::run(WritingMode mode) {
    m_panel->run(mode);
}

void LiveShellWindows::run(WritingMode mode, const QString& text) {
    // Like the other overloads, this uses m_panel without a test, so createPanel() must have run.
    m_panel->run(mode, text);
}

void LiveShellWindows::run(QuickCommand command) {
    m_panel->run(command);
}

} // namespace corvane
