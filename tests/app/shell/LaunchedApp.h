#pragma once

#include "ShellFixtures.h"
#include "access/DesktopProbe.h"
#include "panel/PanelController.h"
#include "platform/DesktopNotifier.h"
#include "platform/SessionBus.h"
#include "shell/AppDelegate.h"
#include "shell/LiveShellWindows.h"
#include "shell/ReviewReminder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

namespace corvane::test {

// The application launched in this process as the executable launches it (live windows, panel, tray,
// shortcuts and Services on the bus), over a scripted engine, in-memory settings and store. The selection
// service is the live one with `liveSelections`, else an in-memory one that holds nothing. The backends are
// the session's, as the process entry chooses them (X11 by default).
class LaunchedApp {
public:
    static inline const QString busName = QStringLiteral("org.corvane.Corvane");
    static inline const QString objectPath = QStringLiteral("/org/corvane/Corvane");

    LaunchedApp(bool firstRun, bool liveSelections, DesktopBackends backends = {}) {
        services.provisioner->isInstalled = true;
        services.settingsStore->set(QStringLiteral("hasSeenWelcome"), !firstRun);
        delegate.launch(AppDelegate::Platform{
            .environment = {},
            .migrate = {},
            .paths = [this] { return services.paths(); },
            .settingsStore = [this] { return services.settingsStore; },
            .build =
                [this, liveSelections, backends](const CorvanePaths& paths,
                                                 std::shared_ptr<SettingsStore> store) {
                    AppEnvironment::Parts parts = services.parts();
                    if (liveSelections)
                        parts.selections = AppEnvironment::Parts::live({}, paths, true, backends).selections;
                    return std::make_unique<AppEnvironment>(paths, std::move(store), std::move(parts));
                },
            .windows =
                [backends](AppEnvironment& env) { return std::make_unique<LiveShellWindows>(env, backends); },
            .applyLoginItem = {},
            .publishServices =
                [](ServicesProvider& provider) {
                    if (SessionBus::claimName() == SessionBus::Claim::owned)
                        SessionBus::publish(provider);
                },
            .quit = {},
            .desktopActionsCapture = backends.wayland,
        });
        settings().setExplainsCorrections(false);
        settings().setChallengeMode(ChallengeMode::never);
    }
    ~LaunchedApp() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPath);
        bus.unregisterService(busName);
    }

    LiveShellWindows& windows() { return static_cast<LiveShellWindows&>(*delegate.windows()); }
    AssistSession& session() { return *delegate.environment()->session; }
    AppSettings& settings() { return *delegate.environment()->settings; }
    QWidget& panel() { return *windows().panel()->panel(); }
    bool panelHasKeyboard() { return panel().isVisible() && panel().isActiveWindow(); }

    // A method call from another client of the bus, answered by this process while the test waits.
    void call(const QString& interface, const QString& method, const QVariantList& arguments) {
        QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "client");
        QDBusMessage message = QDBusMessage::createMethodCall(busName, objectPath, interface, method);
        message.setArguments(arguments);
        client.asyncCall(message);
    }

    corvane::testing::FakeServices services;
    AppDelegate delegate{std::make_shared<ReviewReminder>(std::make_shared<DesktopNotifier>())};
};

} // namespace corvane::test
