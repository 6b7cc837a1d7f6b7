#include "platform/PortalSettings.h"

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
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    m_watcher.setConnection(bus);
    m_watcher.addWatchedService(service);
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForRegistration);
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &PortalSettings::readAll);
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
    ++m_changes[idOf(group, key)];
    m_appearance.take(group, key, unwrap(value.variant()));
}

} // namespace corvane
