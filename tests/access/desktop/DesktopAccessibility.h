#pragma once

#include "access/AccessibilityPermission.h"
#include "access/AtspiBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>

namespace corvane::test {

// Turns the desktop's accessibility on and waits until this process is connected to its bus. Called before
// any application under test starts: a toolkit only joins the bus when it finds accessibility on.
inline bool turnDesktopAccessibilityOn(int timeoutMs = 10000) {
    AccessibilityPermission::prompt();
    QDeadlineTimer deadline(timeoutMs);
    const auto ready = [] {
        return AccessibilityPermission::isGranted() && AtspiBus::shared()->isConnected();
    };
    while (!ready() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return ready();
}

// Turns the desktop's accessibility off, as for a user who never allowed it.
inline void turnDesktopAccessibilityOff() {
    QDBusMessage off = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    off << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(false));
    QDBusConnection::sessionBus().call(off);
}

} // namespace corvane::test
