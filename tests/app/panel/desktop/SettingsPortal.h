#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <gtest/gtest.h>

namespace corvane::test {

// The stand-in portal, a process of its own on the session bus; `settings` are group/key=GVariant text.
struct SettingsPortal {
    QProcess process;
    explicit SettingsPortal(int version, const QStringList& settings = {}) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("/usr/bin/python3"),
                      QStringList{QStringLiteral(CORVANE_SETTINGS_PORTAL), QStringLiteral("--version"),
                                  QString::number(version)} +
                          settings);
        EXPECT_TRUE(process.waitForReadyRead(10000));
        EXPECT_EQ(process.readLine().trimmed(), "ready");
    }
    ~SettingsPortal() {
        process.kill();
        process.waitForFinished(3000);
    }
    // Changes a setting as the desktop does; the portal then signals SettingChanged.
    void set(const QString& group, const QString& key, const QVariant& value) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.corvane.test.SettingsPortal"), QStringLiteral("Set"));
        message << group << key << QVariant::fromValue(QDBusVariant(value));
        const QDBusMessage reply = QDBusConnection::sessionBus().call(message);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
};

} // namespace corvane::test
