#include "shell/LiveShellWindows.h"

#include "kit/app/CorvaneError.h"
#include "kit/app/Log.h"
#include "menubar/StatusItemController.h"
#include "progress/ProgressWindowView.h"
#include "settings/ModelPane.h"
#include "settings/SettingsView.h"
#include "platform/DesktopAppearance.h"
#include "platform/X11KeyGrabber.h"
#include "shell/AppEnvironment.h"
#include "shell/LiveSettingsActions.h"
#include "shortcuts/GlobalShortcuts.h"
#include "shortcuts/HotkeyBinder.h"
#include "shortcuts/ShortcutKeys.h"

#include <QPointer>

namespace corvane {

namespace {

// A request started from an event: nobody awaits it, so it keeps its failures to itself.
QCoro::Task<> detached(QPointer<AssistSession> session, std::function<QCoro::Task<>(AssistSession&)> start) {
    if (!session)
        co_return;
    try {
        co_await start(*session);
    } catch (...) {
        qCWarning(lcSession, "Request ended in error: %s",
                  qUtf8Printable(describeError(std::current_exception())));
    }
}

} // namespace

LiveShellWindows::LiveShellWindows(AppEnvironment& environment)
    : m_environment(environment), m_session(*environment.session) {}

LiveShellWindows::~LiveShellWindows() = default;

void LiveShellWindows::createWindows(AppEnvironment& environment) {
    const auto makeSettings = [this, &environment]() -> QWidget* {
        SettingsView::Inputs inputs{*environment.settings,
                                    *environment.settingsRoute,
                                    *environment.catalog,
                                    environment.updater->status(),
                                    *environment.journal,
                                    LiveSettingsActions::make(environment),
                                    BundleInfo::main().version,
                                    m_shortcuts.get(),
                                    [](const QString& sizeLabel) { return confirmModelRemoval(sizeLabel, nullptr); }};
        return new SettingsView(std::move(inputs));
    };
    const auto makeProgress = [&environment]() -> QWidget* {
        if (!environment.progressModel)
            return new QWidget;
        return new ProgressWindowView(*environment.progressModel);
    };
    m_windows = std::make_unique<WindowCoordinator>(makeSettings, makeProgress);
}

void LiveShellWindows::showSettings() {
    if (m_windows)
        m_windows->showSettings();
}

void LiveShellWindows::showProgress() {
    if (m_windows)
        m_windows->showProgress();
}

void LiveShellWindows::createStatusItem(AppEnvironment& environment, MenuActions actions) {
    m_appearance = std::make_unique<DesktopAppearance>();
    auto progress = environment.progress;
    m_statusItem = std::make_unique<StatusItemController>(
        *environment.settings, std::move(actions), [progress] { progress->refresh(); }, m_appearance.get());
    m_statusItem->setOnNoTrayHost([this] { showSettings(); });
    UpdateStatus& updates = environment.updater->status();
    const auto showReminder = [this, &updates] { m_statusItem->setUpdateReminder(updates.pendingVersion()); };
    QObject::connect(&updates, &UpdateStatus::changed, m_statusItem.get(), showReminder);
    showReminder();
}

void LiveShellWindows::setStatusItemVisible(bool visible) {
    if (m_statusItem)
        m_statusItem->setVisible(visible);
}

void LiveShellWindows::showOnboardingTip() {
    if (!m_statusItem || !m_statusItem->isVisible())
        return;
    std::optional<ShortcutKeys> keys;
    if (m_shortcuts)
        if (const auto combination = m_shortcuts->combination(ShortcutName::correct))
            keys = ShortcutKeys::from(*combination);
    m_statusItem->showOnboardingTip(keys, [this] { showOnboarding(); });
}

void LiveShellWindows::bindShortcuts(std::function<void(WritingMode)> onMode,
                                     std::function<void()> onReview) {
    m_grabber = X11KeyGrabber::open();
    m_shortcuts = std::make_unique<GlobalShortcuts>(m_environment.settingsStore, m_grabber.get());
    m_hotkeys = std::make_unique<HotkeyBinder>(*m_shortcuts, std::move(onMode), std::move(onReview));
    m_hotkeys->bind();
}

void LiveShellWindows::run(WritingMode mode) {
    detached(&m_session, [mode](AssistSession& s) { return s.start(mode); });
}

void LiveShellWindows::run(WritingMode mode, const QString& text) {
    detached(&m_session, [mode, text](AssistSession& s) { return s.start(mode, text); });
}

void LiveShellWindows::run(QuickCommand command) {
    detached(&m_session, [command](AssistSession& s) { return s.perform(command); });
}

} // namespace corvane
