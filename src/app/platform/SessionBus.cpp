/*
 * Keeps the application to one instance on the session bus and exports its services there.
 * claimName() asks for the name and, when it does not get it, calls Activate at that name;
 * publish() exports the services object. Neither does anything without a connection.
 */
#include "platform/SessionBus.h"

#include "kit/app/Log.h"
#include "platform/DesktopApplicationAdaptor.h"
#include "shell/ServicesProvider.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace corvane::SessionBus {

Claim claimName(QDBusConnection bus) {
    if (!bus.isConnected() || !bus.interface())
        return Claim::noBus;
    const QString name = QString::fromLatin1(ServicesProvider::serviceName);
    // DontQueueService makes a taken name fail at once instead of leaving this process waiting in
    // line for it.
    const auto reply = bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Claim::owned;
    QDBusMessage activate = QDBusMessage::createMethodCall(
        name, QString::fromLatin1(ServicesProvider::objectPath), name, QStringLiteral("Activate"));
    // Blocks for up to 5 seconds; an error is only logged and does not change the result.
    const QDBusMessage answer = bus.call(activate, QDBus::Block, 5000);
    if (answer.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcApp, "The running instance did not answer: %s", qUtf8Printable(answer.errorMessage()));
    return Claim::alreadyOwned;
}

void publish(ServicesProvider& services, QDBusConnection bus) {
    if (!bus.isConnected())
        return;
    // A second call finds the adaptor among the children and adds no other.
    if (!services.findChild<DesktopApplicationAdaptor*>())
        new DesktopApplicationAdaptor(services);
    if (!bus.registerObject(QString::fromLatin1(ServicesProvider::objectPath), &services,
                            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAdaptors))
        qCWarning(lcApp, "Services not published: %s", qUtf8Printable(bus.lastError().message()));
}

} // namespace corvane::SessionBus
