#pragma once

#include <QDBusConnection>
#include <QObject>

namespace corvane {
class ServicesProvider;
}

namespace corvane::SessionBus {

enum class Claim {
    owned,        // this process now owns org.corvane.Corvane
    alreadyOwned, // another instance runs; it was asked to come forward
    noBus,        // no session bus: the application runs without single instance and Services
};

// Takes the application's name on the bus, or hands over to the instance that holds it (Activate).
Claim claimName(QDBusConnection bus = QDBusConnection::sessionBus());

// Exports the Services object at /org/corvane/Corvane, with org.freedesktop.Application beside it for the
// desktop file's actions. Logs a failure.
void publish(ServicesProvider& services, QDBusConnection bus = QDBusConnection::sessionBus());

} // namespace corvane::SessionBus
