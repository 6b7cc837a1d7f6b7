#include "access/AtspiBus.h"

#include "kit/app/Log.h"

#include <QDBusReply>
#include <QDBusVariant>
#include <QMutexLocker>

namespace corvane {

namespace {
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString focusEvent = QStringLiteral("object:state-changed:focused");
} // namespace

AtspiBus::AtspiBus() {
    m_thread.setObjectName(QStringLiteral("corvane-atspi"));
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    moveToThread(&m_thread); // the focus slot runs on the bus thread
    m_thread.start();
    QMetaObject::invokeMethod(m_worker, [this] { connectOnBusThread(); }, Qt::QueuedConnection);
}

AtspiBus::~AtspiBus() {
    m_thread.quit();
    m_thread.wait();
    if (m_connection)
        QDBusConnection::disconnectFromBus(m_connection->name());
}

std::shared_ptr<AtspiBus> AtspiBus::shared() {
    static std::shared_ptr<AtspiBus> bus = std::make_shared<AtspiBus>();
    return bus;
}

std::optional<AtspiObject> AtspiBus::focused() const {
    QMutexLocker lock(&m_mutex);
    return m_focused;
}

void AtspiBus::setTimeout(double seconds) {
    m_timeoutMs = seconds > 0 ? std::max(1, int(seconds * 1000.0)) : defaultTimeoutMs;
}

bool AtspiBus::post(std::function<void()> job) {
    if (!m_connected)
        return false;
    return QMetaObject::invokeMethod(m_worker, std::move(job), Qt::QueuedConnection);
}

QDBusMessage AtspiBus::call(const QDBusConnection& bus, int timeoutMs, const QString& service, const QString& path,
                            const QString& interface, const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, timeoutMs);
}

QVariant AtspiBus::property(const QDBusConnection& bus, int timeoutMs, const QString& service, const QString& path,
                            const QString& interface, const QString& name) {
    const QDBusMessage reply = call(bus, timeoutMs, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

void AtspiBus::connectOnBusThread() {
    // The accessibility bus is a bus of its own, whose address the session bus gives out.
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask, QDBus::Block, 2000);
    if (!address.isValid() || address.value().isEmpty()) {
        qCWarning(lcAccess, "The accessibility bus cannot be found: %s", qUtf8Printable(address.error().message()));
        return;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("corvane-atspi"));
    if (!bus.isConnected()) {
        qCWarning(lcAccess, "The accessibility bus does not answer: %s", qUtf8Printable(bus.lastError().message()));
        return;
    }
    m_connection = bus;
    bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"),
                this, SLOT(onStateChanged(QDBusMessage)));
    // Toolkits send only the events somebody registered for.
    const QDBusMessage registered =
        call(bus, 2000, registryService, QStringLiteral("/org/a11y/atspi/registry"),
             QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"), {focusEvent});
    if (registered.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcAccess, "Focus events not registered: %s", qUtf8Printable(registered.errorMessage()));
    m_connected = true;
    qCDebug(lcAccess, "Connected to the accessibility bus");
}

qint32 AtspiBus::processOf(const QString& service) {
    if (auto found = m_processes.constFind(service); found != m_processes.constEnd())
        return *found;
    const QDBusMessage reply =
        call(*m_connection, defaultTimeoutMs, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"), {service});
    const qint32 pid = reply.arguments().isEmpty() ? 0 : qint32(reply.arguments().first().toUInt());
    if (pid)
        m_processes.insert(service, pid);
    return pid;
}

void AtspiBus::onStateChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || arguments[0].toString() != QStringLiteral("focused"))
        return;
    AtspiObject object{message.service(), message.path(), 0};
    if (arguments[1].toInt() == 1) {
        object.processID = processOf(object.service);
        QMutexLocker lock(&m_mutex);
        m_focused = object;
        return;
    }
    QMutexLocker lock(&m_mutex);
    if (m_focused && m_focused->service == object.service && m_focused->path == object.path)
        m_focused.reset();
}

} // namespace corvane
