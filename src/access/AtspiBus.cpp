/*
 * Keeps a connection to the accessibility bus on a thread of its own, follows there which
 * application and element have the focus, and runs queries over it. The constructor starts the
 * thread and queues the connecting; until that has succeeded, post() turns jobs away. Focus and
 * window events arrive on the bus thread and update m_active, m_focused and m_lostFocus under
 * m_mutex, from which the getters copy. A query carries an AtspiJob, whose deadline is shared by
 * the calls made with it. Failures come back as an empty, invalid or zero value, and such answers
 * stay out of the per-service caches.
 */
#include "access/AtspiBus.h"

#include "kit/app/Log.h"
#include "kit/async/AsyncEvent.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMutexLocker>
#include <QTimer>

namespace corvane {

namespace {
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString focusEvent = QStringLiteral("object:state-changed:focused");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
} // namespace

// Returns before the bus is connected: the blocking calls of connectOnBusThread() run later, on
// the new thread.
AtspiBus::AtspiBus() {
    m_thread.setObjectName(QStringLiteral("corvane-atspi"));
    // Created without a parent, because Qt refuses to move a child object to another thread.
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    moveToThread(&m_thread); // the focus slot runs on the bus thread
    m_thread.start();
    QMetaObject::invokeMethod(
        m_worker, [this] { connectOnBusThread(); }, Qt::QueuedConnection);
}

// Has to run on another thread than the bus thread, since it waits for that thread to end. A job
// already running is waited for.
AtspiBus::~AtspiBus() {
    m_thread.quit();
    m_thread.wait();
    delete m_worker; // its thread has ended: no event can reach it any more
    if (m_connection)
        QDBusConnection::disconnectFromBus(m_connection->name());
}

// Built at the first call, which C++ makes safe from several threads at once, and kept until the
// process ends.
std::shared_ptr<AtspiBus> AtspiBus::shared() {
    static std::shared_ptr<AtspiBus> bus = std::make_shared<AtspiBus>();
    return bus;
}

std::optional<AtspiBus::ActiveApplication> AtspiBus::activeApplication() const {
    QMutexLocker lock(&m_mutex);
    return m_active;
}

std::optional<AtspiObject> AtspiBus::focused() const {
    QMutexLocker lock(&m_mutex);
    return m_focused;
}

// The limit is inclusive: with withinMs at 500, a loss 500 ms ago still counts and one 501 ms ago
// does not.
std::optional<AtspiObject> AtspiBus::focusedBefore(qint64 withinMs) const {
    QMutexLocker lock(&m_mutex);
    if (!m_lostFocus || m_lostFocusSince.elapsed() > withinMs) // both are set together
        return std::nullopt;
    return m_lostFocus;
}

// Sets a point in time, not a length per call: the seconds count from here, and jobs that take
// this deadline share what is left. Zero or less goes back to the default. 0.25 gives 250 ms,
// while 0.0004 rounds to 0 and is raised to 1 ms.
void AtspiBus::setTimeout(double seconds) {
    if (seconds > 0)
        m_deadline = QDeadlineTimer(std::max<qint64>(1, qRound64(seconds * 1000.0)));
    else
        m_deadline.reset();
}

QDeadlineTimer AtspiBus::jobDeadline() const {
    return m_deadline ? *m_deadline : QDeadlineTimer(defaultTimeoutMs);
}

// Runs the body on the bus thread while the caller is suspended, not blocked. The job and the
// guard timer both try to move the phase away from queued, and the atomic exchange lets just one
// succeed: either the body runs, or it is abandoned and never starts. False means that the body
// did not run.
QCoro::Task<bool> AtspiBus::runJob(double seconds, std::function<void()> body) {
    struct State {
        std::atomic<int> phase = JobPhase::queued;
        std::atomic<bool> leaving = false;
        AsyncEvent done;
    };
    // Shared, because an abandoned job can stay in the bus thread's queue after this coroutine has
    // finished.
    auto state = std::make_shared<State>();
    // Counts from the request, time in the queue included: with a limit of 0.5 s, a job that waits
    // 0.2 s has 0.3 s left for its calls.
    const QDeadlineTimer deadline(std::max<qint64>(1, qRound64(seconds * 1000.0)));
    if (!post([this, state, deadline, body = std::move(body)] {
            int queued = JobPhase::queued;
            if (!state->phase.compare_exchange_strong(queued, JobPhase::running))
                return;
            // Held only while the body runs, and cleared before done wakes the caller.
            m_current.emplace(AtspiJob{*m_connection, deadline, &state->leaving});
            body();
            m_current.reset();
            state->done.set();
        }))
        co_return false;
    // Past the deadline a job still queued is dropped, and a running one sends nothing more.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [state] {
        int queued = JobPhase::queued;
        if (state->phase.compare_exchange_strong(queued, JobPhase::abandoned))
            state->done.set();
        else
            state->leaving = true;
    });
    // The margin lets a body whose last call times out at the deadline end by itself before the
    // guard steps in.
    guard.start(int(deadline.remainingTime()) + waitMarginMs);
    // For a running body this waits until it has returned, even after the guard has fired, so the
    // caller never resumes while the body is still at work.
    co_await state->done.wait();
    // The phase stays at running once the body has ended. True therefore says that it ran, not
    // that its calls were answered in time.
    co_return state->phase == JobPhase::running;
}

// False before the connection stands, or for good when connecting failed; the job is then dropped,
// not kept for later.
bool AtspiBus::post(std::function<void()> job) {
    if (!m_connected)
        return false;
    return QMetaObject::invokeMethod(m_worker, std::move(job), Qt::QueuedConnection);
}

QDBusMessage AtspiBus::call(const AtspiJob& job, const QString& service, const QString& path,
                            const QString& interface, const QString& method, const QVariantList& arguments) {
    // The empty message is of the invalid type, so callers that test for ReplyMessage treat it as
    // a failure.
    if (job.isOver())
        return {};
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // The call may take all the time the job has left. At least 1 ms is passed, as the deadline
    // can run out between the check above and this line.
    return job.bus.call(message, QDBus::Block, int(std::max<qint64>(1, job.deadline.remainingTime())));
}

// Gives an invalid QVariant on failure, which lets toolkit() tell a missing answer from an empty
// one.
QVariant AtspiBus::property(const AtspiJob& job, const QString& service, const QString& path,
                            const QString& interface, const QString& name) {
    const QDBusMessage reply = call(job, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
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
    // Set before the handlers are connected, because they dereference it.
    m_connection = bus;
    // The empty service and path match any sender and object. The subscription covers changes of
    // other states too, which onStateChanged() drops.
    bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                QStringLiteral("StateChanged"), this, SLOT(onStateChanged(QDBusMessage)));
    for (const char* member : {"Activate", "Deactivate"})
        bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Window"),
                    QLatin1String(member), this, SLOT(onWindowEvent(QDBusMessage)));
    // Toolkits send only the events somebody registered for. Window activation names the application in
    // front when no X11 window is active (a native Wayland window).
    for (const QString& event :
         {focusEvent, QStringLiteral("window:activate"), QStringLiteral("window:deactivate")}) {
        const QDBusMessage registered = call(
            AtspiJob{bus, QDeadlineTimer(2000)}, registryService, QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"), {event});
        if (registered.type() == QDBusMessage::ErrorMessage)
            qCWarning(lcAccess, "Accessibility event %s not registered: %s", qUtf8Printable(event),
                      qUtf8Printable(registered.errorMessage()));
    }
    // Comes last: from here on post() accepts jobs, and they use m_connection.
    m_connected = true;
    qCDebug(lcAccess, "Connected to the accessibility bus");
}

// The result can be cached because a bus never gives a unique connection name to a second client.
// 0 stands for unknown and is not stored, so the next call asks again.
qint32 AtspiBus::processOf(const QString& service, const AtspiJob& job) {
    if (auto found = m_processes.constFind(service); found != m_processes.constEnd())
        return *found;
    const QDBusMessage reply =
        call(job, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"), {service});
    const qint32 pid = reply.arguments().isEmpty() ? 0 : qint32(reply.arguments().first().toUInt());
    if (pid)
        m_processes.insert(service, pid);
    return pid;
}

// A GTK version of "4.12.1" gives gtk4. Anything else, an empty version included, gives gtk3,
// which is why toolkit() does not cache a result without a valid version.
AtspiToolkit AtspiBus::toolkitOf(const QString& name, const QString& version) {
    if (name.compare(QLatin1String("Qt"), Qt::CaseInsensitive) == 0)
        return AtspiToolkit::qt;
    if (name.compare(QLatin1String("GTK"), Qt::CaseInsensitive) == 0)
        return version.startsWith(QLatin1String("4.")) ? AtspiToolkit::gtk4 : AtspiToolkit::gtk3;
    return AtspiToolkit::other;
}

AtspiToolkit AtspiBus::toolkit(const QString& service, const AtspiJob& job) {
    if (auto found = m_toolkits.constFind(service); found != m_toolkits.constEnd())
        return *found;
    const QString application = QStringLiteral("org.a11y.atspi.Application");
    const QVariant name = property(job, service, rootPath, application, QStringLiteral("ToolkitName"));
    if (!name.isValid())
        return AtspiToolkit::other;
    const QVariant version = property(job, service, rootPath, application, QStringLiteral("Version"));
    const AtspiToolkit found = toolkitOf(name.toString(), version.toString());
    // An application still starting may not answer in time: asked again next time.
    if (version.isValid())
        m_toolkits.insert(service, found);
    return found;
}

QString AtspiBus::applicationName(const QString& service, const AtspiJob& job) {
    if (auto found = m_names.constFind(service); found != m_names.constEnd())
        return *found;
    const QString name =
        property(job, service, rootPath, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name"))
            .toString();
    if (!name.isEmpty())
        m_names.insert(service, name);
    return name;
}

AtspiObject AtspiBus::objectAt(const AtspiJob& job, const QString& service, const QString& path) {
    const AtspiToolkit found = toolkit(service, job);
    return AtspiObject{service, path, processOf(service, job), found == AtspiToolkit::qt, found};
}

// The state set arrives as two 32-bit words, the low one first. Bit 12 lies in the low word:
// {4096, 0} joins to 4096, which matches the mask, while {0, 4096} sets bit 44 and does not.
std::optional<AtspiObject> AtspiBus::searchFocused(qint32 processID) {
    constexpr quint64 focusedState = quint64(1) << 12; // ATSPI_STATE_FOCUSED
    return search(processID, [](const AtspiJob& job, const QString& service, const QString& path) {
        const QDBusMessage state =
            call(job, service, path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState"));
        if (state.type() != QDBusMessage::ReplyMessage || state.arguments().isEmpty())
            return false;
        const auto words = qdbus_cast<QList<uint>>(state.arguments().first());
        return words.size() == 2 && ((quint64(words[1]) << 32 | words[0]) & focusedState);
    });
}

// Walks the application's tree breadth first, so an element near the root is found before a deeper
// one. The walk ends at the first match, after maxVisited nodes or when the job is over; the
// latter two look the same to the caller as no match.
std::optional<AtspiObject> AtspiBus::search(qint32 processID, const Match& matches) {
    constexpr int maxVisited = 400;
    auto found = run<std::optional<AtspiObject>>([&](const AtspiJob& job) -> std::optional<AtspiObject> {
        using Ref = std::pair<QString, QString>;
        // A node that does not answer counts as having no children: its branch is skipped and the
        // search goes on.
        auto children = [&](const Ref& node) {
            QList<Ref> list;
            const QDBusMessage reply =
                call(job, node.first, node.second, QStringLiteral("org.a11y.atspi.Accessible"),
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
        // The children of the registry's root are the applications. One process may hold several
        // bus connections, so each that matches is queued, and the node limit applies to them
        // together.
        for (const Ref& app : children({registryService, rootPath}))
            if (processOf(app.first, job) == processID)
                queue.append(app);
        for (int visited = 0; !queue.isEmpty() && visited < maxVisited && !job.isOver(); ++visited) {
            const Ref node = queue.takeFirst();
            if (matches(job, node.first, node.second))
                return objectAt(job, node.first, node.second);
            queue.append(children(node));
        }
        return std::nullopt;
    });
    // The outer optional is empty when the query gave no result at all; that is folded into "not
    // found".
    return found.value_or(std::nullopt);
}

void AtspiBus::onWindowEvent(const QDBusMessage& message) {
    // Both lookups may block on the bus, so they are done before m_mutex is taken; otherwise the
    // getters would wait with them.
    const AtspiJob job{*m_connection, QDeadlineTimer(defaultTimeoutMs)};
    const ActiveApplication application{message.service(), processOf(message.service(), job),
                                        applicationName(message.service(), job)};
    if (message.member() == QLatin1String("Activate")) {
        {
            QMutexLocker lock(&m_mutex);
            m_active = application;
        }
        // Emitted with the lock released: a directly connected slot that called
        // activeApplication() would otherwise deadlock on the non-recursive mutex.
        Q_EMIT applicationActivated(application.processID, application.name);
        return;
    }
    QMutexLocker lock(&m_mutex);
    // Only the application still recorded is cleared. If B's activation arrives before A's
    // deactivation, B stays.
    if (m_active && m_active->service == application.service)
        m_active.reset();
}

// Works with the two events of a focus change in either order. If B's gain comes first, A moves to
// m_lostFocus here and its later loss no longer matches m_focused. If A's loss comes first, it is
// stored at the end, and B's gain finds m_focused empty and leaves it alone.
void AtspiBus::onStateChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || arguments[0].toString() != QStringLiteral("focused"))
        return;
    // A loss needs only service and path for the comparison below, so the process stays 0 and no
    // bus call is made.
    AtspiObject object{message.service(), message.path(), 0};
    if (arguments[1].toInt() == 1) {
        const AtspiJob job{*m_connection, QDeadlineTimer(defaultTimeoutMs)};
        object = objectAt(job, object.service, object.path);
        const ActiveApplication application{object.service, object.processID,
                                            applicationName(object.service, job)};
        {
            QMutexLocker lock(&m_mutex);
            m_active = application;
            // A repeated gain by the same element is no loss, and must not replace the element
            // remembered from before.
            if (m_focused && (m_focused->service != object.service || m_focused->path != object.path)) {
                m_lostFocus = m_focused;
                m_lostFocusSince.start();
            }
            m_focused = object;
        }
        Q_EMIT focusGained(application.processID, application.name);
        return;
    }
    QMutexLocker lock(&m_mutex);
    // A loss reported by an element that is not the recorded one is out of date and changes
    // nothing.
    if (m_focused && m_focused->service == object.service && m_focused->path == object.path) {
        m_lostFocus = std::exchange(m_focused, std::nullopt);
        m_lostFocusSince.start();
    }
}

} // namespace corvane
