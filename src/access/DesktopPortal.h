#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// The calling pattern of the desktop portal (org.freedesktop.portal.Desktop): a method returns a request
// object at once and its answer arrives later as that request's Response signal. The request's path is
// known before the call (the caller's bus name and a handle token of its own), so the signal is watched
// before the method is called and no answer can be missed.
namespace corvane {

struct PortalResponse {
    enum class Outcome { success = 0, cancelled = 1, ended = 2, noAnswer = 3 };
    Outcome outcome = Outcome::noAnswer;
    QVariantMap results;
    // What the bus said when the method itself failed (no portal, no such interface).
    QString error;

    bool succeeded() const { return outcome == Outcome::success; }
};

class DesktopPortal {
public:
    static const QString service;
    static const QString path;

    explicit DesktopPortal(QDBusConnection bus = QDBusConnection::sessionBus());

    // Calls `method` of `interface` with `arguments` followed by `options` (given a fresh handle_token),
    // and waits up to `seconds` for its Response. GUI thread (or any thread with an event loop).
    QCoro::Task<PortalResponse> request(const QString& interface, const QString& method, QVariantList arguments,
                                        QVariantMap options, double seconds);
    // The interface's "version" property; none when the portal does not offer the interface.
    std::optional<uint> version(const QString& interface) const;
    // A method whose answer comes back directly (not through a request).
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments,
                      int timeoutMs = 5000) const;

    QDBusConnection bus() const { return m_bus; }

private:
    QDBusConnection m_bus;
};

// Receives one request's Response signal. Internal to DesktopPortal; public for the meta-object system.
class PortalResponseWatch : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

public Q_SLOTS:
    void response(uint code, const QVariantMap& results);

Q_SIGNALS:
    void answered(uint code, const QVariantMap& results);
};

} // namespace corvane
