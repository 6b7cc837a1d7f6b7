#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

namespace corvane::test {

// The receiving end of the desktop file's action line: takes Corvane's bus name and signals each
// ActivateAction, as the desktop's keybindings would reach Corvane.
class ActionReceiver : public QObject {
    Q_OBJECT
public:
    ActionReceiver() {
        auto bus = QDBusConnection::sessionBus();
        bus.registerService(QStringLiteral("org.corvane.Corvane"));
        bus.registerObject(QStringLiteral("/org/corvane/Corvane"),
                           QStringLiteral("org.freedesktop.Application"), this,
                           QDBusConnection::ExportAllSlots);
    }
    ~ActionReceiver() override {
        QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/org/corvane/Corvane"));
        QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.corvane.Corvane"));
    }
public Q_SLOTS:
    void ActivateAction(const QString& name, const QVariantList&, const QVariantMap&) {
        Q_EMIT activated(name);
    }
Q_SIGNALS:
    void activated(const QString& name);
};

} // namespace corvane::test
