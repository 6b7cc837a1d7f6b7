/*
 * Talks to the desktop portal over D-Bus, either with a blocking call that answers directly or
 * with a request whose answer comes later as a signal. request() subscribes to the predicted
 * request path, makes the method call through call(), then suspends until PortalResponseWatch
 * relays the Response or the time runs out. version() needs no such wait and reads its property
 * through call() alone.
 */
#include "access/DesktopPortal.h"

#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QUuid>
#include <chrono>

namespace corvane {

const QString DesktopPortal::service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString DesktopPortal::path = QStringLiteral("/org/freedesktop/portal/desktop");

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

// Turns the D-Bus delivery, which needs a slot, into a signal that request() can await.
void PortalResponseWatch::response(uint code, const QVariantMap& results) {
    Q_EMIT answered(code, results);
}

DesktopPortal::DesktopPortal(QDBusConnection bus) : m_bus(std::move(bus)) {}

QDBusMessage DesktopPortal::call(const QString& interface, const QString& method, const QVariantList& arguments,
                                 int timeoutMs) const {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return m_bus.call(message, QDBus::Block, timeoutMs);
}

std::optional<uint> DesktopPortal::version(const QString& interface) const {
    const QDBusMessage answer = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                     {interface, QStringLiteral("version")});
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return std::nullopt;
    // Get wraps its result in a D-Bus variant, so the value is unwrapped before the conversion.
    const QVariant value = answer.arguments().first().value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

QCoro::Task<PortalResponse> DesktopPortal::request(const QString& interface, const QString& method,
                                                   QVariantList arguments, QVariantMap options, double seconds) {
    // Id128 gives 32 hex digits without braces or hyphens, as an object path allows only letters,
    // digits and underscores.
    const QString token = QStringLiteral("corvane_") + QUuid::createUuid().toString(QUuid::Id128);
    // The portal forms the path from the caller's unique name without its colon and with dots
    // replaced: :1.42 becomes 1_42.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    // Lives in the coroutine's frame, so it stays valid while request() is suspended.
    PortalResponseWatch watch;
    m_bus.connect(service, requestPath, requestInterface, QStringLiteral("Response"), &watch,
                  SLOT(response(uint, QVariantMap)));
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    PortalResponse result;
    const QDBusMessage answer = call(interface, method, arguments);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        m_bus.disconnect(service, requestPath, requestInterface, QStringLiteral("Response"), &watch,
                         SLOT(response(uint, QVariantMap)));
        // The outcome stays noAnswer, as on a timeout; only here is the error text filled in.
        result.error = answer.errorMessage();
        co_return result;
    }
    // Counted from the method's return, so the time spent in call() comes on top. Fractions of a
    // second count: 0.5 gives 500 ms.
    const auto timeout = std::chrono::milliseconds(static_cast<qint64>(seconds * 1000));
    const auto answered = co_await qCoro(&watch, &PortalResponseWatch::answered, timeout);
    m_bus.disconnect(service, requestPath, requestInterface, QStringLiteral("Response"), &watch,
                     SLOT(response(uint, QVariantMap)));
    if (!answered)
        co_return result;
    const auto& [code, results] = *answered;
    // Codes 0 to 2 match the enumerators. A code of 3 or more becomes ended, so that 3 is not
    // taken for noAnswer, which means that no Response came.
    result.outcome = code <= 2 ? static_cast<PortalResponse::Outcome>(code) : PortalResponse::Outcome::ended;
    result.results = results;
    co_return result;
}

} // namespace corvane
