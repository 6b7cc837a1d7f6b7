#include "access/AtspiBus.h"

#include "kit/app/Log.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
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
    moveToThread(&m_thread); // the focus slot runs on the bus thread
    m_thread.start();
    QMetaObject::invokeMethod(
        m_worker, [this] { connectOnBusThread(); }, Qt::QueuedConnection);
}

AtspiBus::~AtspiBus() {
    m_thread.quit();
    m_thread.wait();
    delete m_worker; // its thread has ended: no event can reach it any more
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

QDBusMessage AtspiBus::call(const QDBusConnection& bus, int timeoutMs, const QString& service,
                            const QString& path, const QString& interface, const QString& method,
                            const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, timeoutMs);
}

QVariant AtspiBus::property(const QDBusConnection& bus, int timeoutMs, const QString& service,
                            const QString& path, const QString& interface, const QString& name) {
    const QDBusMessage reply =
        call(bus, timeoutMs, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

void AtspiBus::connectOnBusThread() {
    // The accessibility bus is a bus of its own, whose address the session bus gives out.
    QDBusMessage ask =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(ask, QDBus::Block, 2000);
    if (!address.isValid() || address.value().isEmpty()) {
        qCWarning(lcAccess, "The accessibility bus cannot be found: %s",
                  qUtf8Printable(address.error().message()));
        return;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("corvane-atspi"));
    if (!bus.isConnected()) {
        qCWarning(lcAccess, "The accessibility bus does not answer: %s",
                  qUtf8Printable(bus.lastError().message()));
        return;
    }
    m_connection = bus;
    bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                QStringLiteral("StateChanged"), this, SLOT(onStateChanged(QDBusMessage)));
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
        call(*m_connection, defaultTimeoutMs, QStringLiteral("org.freedesktop.DBus"),
             QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
             QStringLiteral("GetConnectionUnixProcessID"), {service});
    const qint32 pid = reply.arguments().isEmpty() ? 0 : qint32(reply.arguments().first().toUInt());
    if (pid)
        m_processes.insert(service, pid);
    return pid;
}

bool AtspiBus::countsUtf16(const QString& service) {
    if (auto found = m_utf16Services.constFind(service); found != m_utf16Services.constEnd())
        return *found;
    const QVariant toolkit =
        property(*m_connection, defaultTimeoutMs, service, QStringLiteral("/org/a11y/atspi/accessible/root"),
                 QStringLiteral("org.a11y.atspi.Application"), QStringLiteral("ToolkitName"));
    if (!toolkit.isValid())
        return false;
    const bool utf16 = toolkit.toString() == QStringLiteral("Qt");
    m_utf16Services.insert(service, utf16);
    return utf16;
}

std::optional<AtspiObject> AtspiBus::searchFocused(qint32 processID) {
    constexpr int maxVisited = 400;
    constexpr quint64 focusedState = quint64(1) << 12; // ATSPI_STATE_FOCUSED
    auto found = run<std::optional<AtspiObject>>(
        [this, processID](const QDBusConnection& bus, int timeoutMs) -> std::optional<AtspiObject> {
            using Ref = std::pair<QString, QString>;
            auto children = [&](const Ref& node) {
                QList<Ref> list;
                const QDBusMessage reply =
                    call(bus, timeoutMs, node.first, node.second, QStringLiteral("org.a11y.atspi.Accessible"),
                         QStringLiteral("GetChildren"));
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                    return list;
                const QDBusArgument array = reply.arguments().first().value<QDBusArgument>();
                array.beginArray();
                while (!array.atEnd()) {
                    QString service;
                    QDBusObjectPath path;
                    array.beginStructure();
                    array >> service >> path;
                    array.endStructure();
                    list.append({service, path.path()});
                }
                array.endArray();
                return list;
            };
            QList<Ref> queue;
            for (const Ref& app :
                 children({registryService, QStringLiteral("/org/a11y/atspi/accessible/root")}))
                if (processOf(app.first) == processID)
                    queue.append(app);
            for (int visited = 0; !queue.isEmpty() && visited < maxVisited; ++visited) {
                const Ref node = queue.takeFirst();
                const QDBusMessage state =
                    call(bus, timeoutMs, node.first, node.second, QStringLiteral("org.a11y.atspi.Accessible"),
                         QStringLiteral("GetState"));
                if (state.type() == QDBusMessage::ReplyMessage && !state.arguments().isEmpty()) {
                    const auto words = qdbus_cast<QList<uint>>(state.arguments().first());
                    if (words.size() == 2 && ((quint64(words[1]) << 32 | words[0]) & focusedState))
                        return AtspiObject{node.first, node.second, processID, countsUtf16(node.first)};
                }
                queue.append(children(node));
            }
            return std::nullopt;
        },
        // Each message is bounded; the whole search is bounded by a few of them.
        3);
    return found.value_or(std::nullopt);
}

void AtspiBus::onStateChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || arguments[0].toString() != QStringLiteral("focused"))
        return;
    AtspiObject object{message.service(), message.path(), 0};
    if (arguments[1].toInt() == 1) {
        object.processID = processOf(object.service);
        object.countsUtf16 = countsUtf16(object.service);
        QMutexLocker lock(&m_mutex);
        m_focused = object;
        return;
    }
    QMutexLocker lock(&m_mutex);
    if (m_focused && m_focused->service == object.service && m_focused->path == object.path)
        m_focused.reset();
}

} // namespace corvane
