/*
 * Keeps the desktop's colour scheme in one optional value that two paths fill: a Read call sent at
 * construction and the portal's change signal. Both paths unwrap the variant, store the result and
 * emit changed(), after which a listener can ask isDark() again. While the value is empty,
 * isDark() hands the decision to desktopIsDark() with nothing but the application palette to go
 * by.
 */
#include "platform/DesktopAppearance.h"

#include "shell/PanelPalette.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>

namespace corvane {

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

// The portal wraps the value in one variant more than the signature says.
std::optional<uint> unwrap(QVariant value) {
    // A loop, because the depth differs by path: settingChanged() has already taken one layer off
    // with variant(), the Read reply has not.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    // A value that does not convert to a number counts as no answer, not as 0, which is an answer
    // of its own.
    return ok ? std::optional(scheme) : std::nullopt;
}
} // namespace

DesktopAppearance::DesktopAppearance(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so that a change made while the reply is under way still
    // arrives.
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    read << group << key;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        call->deleteLater();
        if (reply.isError())
            return; // no portal: the palette's lightness decides
        m_colorScheme = unwrap(QVariant::fromValue(reply.value()));
        Q_EMIT changed();
    });
}

bool DesktopAppearance::isDark() const {
    return desktopIsDark(m_colorScheme, QGuiApplication::palette());
}

void DesktopAppearance::settingChanged(const QString& changedGroup, const QString& changedKey,
                                       const QDBusVariant& value) {
    // The portal sends this signal for its other settings too; only the colour scheme may touch
    // the stored value.
    if (changedGroup != group || changedKey != key)
        return;
    m_colorScheme = unwrap(value.variant());
    Q_EMIT changed();
}

} // namespace corvane
