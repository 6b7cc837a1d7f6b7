/*
 * Shows, replaces and withdraws a single desktop notification over D-Bus. The server's identifier
 * for it, m_shownID, ties everything together: show() stores it when the reply arrives, withdraw()
 * and the close signal set it back to 0, and a click counts only while it matches. Calls are
 * asynchronous, so the identifier still has its earlier value until the server answers.
 */
#include "platform/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace corvane {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

void DesktopNotifier::show(const QString& identifier, const QString& title, const QString& body,
                           std::function<void(bool shown)> shown) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("org.corvane.Corvane")},
        {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
        {QStringLiteral("x-corvane-identifier"), identifier},
    };
    // m_shownID goes in as the notification to replace, 0 asking for a new one. Actions are a flat
    // list of key and label pairs, and -1 leaves the display time to the server.
    call << QStringLiteral("Corvane") << m_shownID << QStringLiteral("org.corvane.Corvane") << title << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Réviser")} << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The watcher is a child of the notifier, so shown is not called if the notifier is destroyed
    // before the reply.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, shown = std::move(shown)] {
        watcher->deleteLater();
        QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            shown(false);
            return;
        }
        m_shownID = reply.value();
        shown(true);
    });
}

void DesktopNotifier::withdraw() {
    if (m_shownID == 0)
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
    call << m_shownID;
    m_bus.asyncCall(call);
    // Forgotten at once, without waiting for the server, so a late click on the withdrawn
    // notification no longer matches.
    m_shownID = 0;
}

void DesktopNotifier::actionInvoked(uint id, const QString& action) {
    // The signal can concern another application's notification, hence the comparison; the test
    // for 0 keeps the idle state from matching.
    if (id != 0 && id == m_shownID && action == QLatin1String("default") && m_onActivated)
        m_onActivated();
}

void DesktopNotifier::notificationClosed(uint id, uint) {
    // A close signal for an earlier notification must not clear the identifier of the current one.
    if (id == m_shownID)
        m_shownID = 0;
}

} // namespace corvane
