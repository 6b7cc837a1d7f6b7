#pragma once

#include "shell/ReviewReminder.h"

#include <QDBusConnection>
#include <QObject>

namespace corvane {

// The reminder through org.freedesktop.Notifications on the session bus: one notification at a time
// (replaces_id), an action "default" that the server runs on a click. GUI thread.
class DesktopNotifier final : public QObject, public ReminderNotifier {
    Q_OBJECT

public:
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void show(const QString& identifier, const QString& title, const QString& body,
              std::function<void(bool shown)> shown) override;
    void withdraw() override;
    void setOnActivated(std::function<void()> onActivated) override {
        m_onActivated = std::move(onActivated);
    }

private Q_SLOTS:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    uint m_shownID = 0;
    std::function<void()> m_onActivated;
};

} // namespace corvane
