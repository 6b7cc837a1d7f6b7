#include "platform/PortalSettings.h"

#include "kit/app/Log.h"
#include "shell/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace corvane {

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
constexpr int readTimeoutMs = 5000;

// Read wraps the value in one variant more than its signature says; ReadOne does not.
QVariant unwrap(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

QString idOf(const QString& group, const QString& key) {
    return group + QLatin1Char(' ') + key;
}
} // namespace

PortalSettings::PortalSettings(DesktopAppearance& appearance, QObject* parent)
    : QObject(parent), m_appearance(appearance) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Qt 6.4 refuses a signal connection made while the application is launching, before its event
    // loop runs: made on the loop's first turn instead.
    QMetaObject::invokeMethod(this, &PortalSettings::listen, Qt::QueuedConnection);
    m_watcher.setConnection(bus);
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    m_watcher.addWatchedService(service);
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) { ownerKnown(owner); });
    QDBusMessage owner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    owner << service;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(owner), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const QDBusPendingReply<QString> reply = *answer;
        if (reply.isError())
            readAll(); // not running yet: reading starts it where the bus can; its owner comes once it runs
        else
            ownerKnown(reply.value());
    });
}

void PortalSettings::listen() {
    if (m_listening)
        return;
    // Any sender's signal reaches the slot, which keeps only those of the portal's owner.
    m_listening =
        QDBusConnection::sessionBus().connect(QString(), path, interface, QStringLiteral("SettingChanged"),
                                              this, SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void PortalSettings::ownerKnown(const QString& owner) {
    m_owner = owner;
    listen();
    if (!m_listening && !owner.isEmpty())
        qCWarning(lcApp, "The desktop's colour scheme and motion settings are read, but their changes are "
                         "not followed: the session bus refused to deliver them");
    // Read once the owner is known: a change the portal signals after these reads is taken, one before
    // them is in their answers. A portal that went away is not started again.
    if (!owner.isEmpty())
        readAll();
}

void PortalSettings::readAll() {
    for (const DesktopPreferences::Key& setting : DesktopPreferences::keys())
        read(setting.group, setting.key, false);
}

void PortalSettings::read(const QString& group, const QString& key, bool legacy) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, interface, legacy ? QStringLiteral("Read") : QStringLiteral("ReadOne"));
    call << group << key;
    const quint64 changesBefore = m_changes.value(idOf(group, key));
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, readTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, group, key, legacy, changesBefore](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *answer;
                if (reply.isError()) {
                    if (!legacy && reply.error().type() == QDBusError::UnknownMethod)
                        read(group, key, true);
                    // Otherwise an unknown key, or no portal: the fact stays unknown.
                    return;
                }
                if (m_changes.value(idOf(group, key)) != changesBefore)
                    return; // a newer value came through SettingChanged meanwhile
                m_appearance.take(group, key, unwrap(QVariant::fromValue(reply.value())));
            });
}

void PortalSettings::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (!calledFromDBus() || m_owner.isEmpty() || message().service() != m_owner)
        return; // another client's signal of the same name
    ++m_changes[idOf(group, key)];
    m_appearance.take(group, key, unwrap(value.variant()));
}

} // namespace corvane
