/*
 * Keeps the active window's process, surface rectangle and the pointer position ready to read, by
 * having a script inside KWin push them over the session bus. start() exports the object, then
 * load() writes the script to a file, has KWin load it and starts it. From then on handleMessage()
 * stores accepted reports under the mutex and emits reported(), while activeWindowOrigin() and
 * lastReport() read the stored one. The export has to come before the script starts, because the
 * script reports the current window as soon as it runs.
 */
#include "access/KWinWindowOrigin.h"

#include "kit/app/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace corvane {

namespace {

const QString kwin = QStringLiteral("org.kde.KWin");
const QString scripting = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString reportInterface = QStringLiteral("org.corvane.WindowOrigin");
constexpr int timeoutMs = 3000;

// Calls back `report(pid, x, y, width, height, cursorX, cursorY)` for the active window, or `report(0, …)`
// when none is active; follows activations and the active window's moves and resizes.
const char* const script = R"(
const service = "%1", path = "%2", iface = "%3";
function send(window) {
    const cursor = workspace.cursorPos;
    if (!window) {
        callDBus(service, path, iface, "report", 0, 0, 0, 0, 0, cursor.x, cursor.y);
        return;
    }
    const g = window.bufferGeometry;
    callDBus(service, path, iface, "report", window.pid, g.x, g.y, g.width, g.height, cursor.x, cursor.y);
}
let followed = null;
function moved() { send(followed); }
function follow(window) {
    if (followed) {
        followed.bufferGeometryChanged.disconnect(moved);
    }
    followed = window;
    if (window) {
        window.bufferGeometryChanged.connect(moved);
    }
    send(window);
}
workspace.clientActivated.connect(follow);
follow(workspace.activeClient);
)";

// Blocks the calling thread until KWin answers, for at most timeoutMs (3 seconds) per call. A
// failure comes back as an error message, which the caller either reads through QDBusReply or
// ignores.
QDBusMessage callScripting(const QDBusConnection& bus, const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(kwin, scripting, scriptingInterface, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, timeoutMs);
}

} // namespace

const QString KWinWindowOrigin::objectPath = QStringLiteral("/org/corvane/WindowOrigin");
const QString KWinWindowOrigin::pluginName = QStringLiteral("corvane-window-origin");

std::unique_ptr<KWinWindowOrigin> KWinWindowOrigin::start(QDBusConnection bus) {
    // A desktop without KWin gives null silently; the failures further down are logged.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kwin))
        return nullptr;
    // From here on an early return destroys the object, so the destructor also cleans up after a
    // start that got only halfway.
    std::unique_ptr<KWinWindowOrigin> origin(new KWinWindowOrigin(bus));
    if (!bus.registerVirtualObject(objectPath, origin.get())) {
        qCWarning(lcAccess, "The window origin object cannot be exported: windows stay unplaced");
        return nullptr;
    }
    if (!origin->load())
        return nullptr;
    return origin;
}

KWinWindowOrigin::KWinWindowOrigin(QDBusConnection bus) : m_bus(std::move(bus)) {}

KWinWindowOrigin::~KWinWindowOrigin() {
    // The script is unloaded first, so that it stops calling before the path it calls is
    // withdrawn.
    callScripting(m_bus, QStringLiteral("unloadScript"), {pluginName});
    m_bus.unregisterObject(objectPath);
    // Empty when load() was not reached, as when the export failed in start().
    if (!m_scriptFile.isEmpty())
        QFile::remove(m_scriptFile);
}

bool KWinWindowOrigin::load() {
    // KWin reads the script from a file; it lives in Corvane's runtime folder, which only this user reads.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The process id in the name keeps two running instances from overwriting each other's script.
    // The member is set before the file is opened, so the destructor also removes a file whose
    // writing failed.
    m_scriptFile = QDir(folder).filePath(QStringLiteral("corvane-window-origin-%1.js").arg(QCoreApplication::applicationPid()));
    QFile file(m_scriptFile);
    // The three-argument arg() fills %1 to %3 in one pass, so inserted text is not searched for
    // placeholders again. baseService() is this connection's unique bus name, so the script calls
    // back exactly this connection.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QString::fromLatin1(script).arg(m_bus.baseService(), objectPath, reportInterface).toUtf8()) < 0) {
        qCWarning(lcAccess, "The KWin script cannot be written to %s", qUtf8Printable(m_scriptFile));
        return false;
    }
    // Closing flushes the buffered text, which must be in the file before KWin is asked to read
    // it.
    file.close();
    // A script of an earlier run of Corvane calls back a bus name that no longer exists.
    callScripting(m_bus, QStringLiteral("unloadScript"), {pluginName});
    const QDBusReply<int> id = callScripting(m_bus, QStringLiteral("loadScript"), {m_scriptFile, pluginName});
    // Two kinds of failure end here: an error reply, whose message is logged, and a negative id,
    // logged as "refused". An id of 0 is accepted.
    if (!id.isValid() || id.value() < 0) {
        qCWarning(lcAccess, "KWin did not load the window script: %s",
                  qUtf8Printable(id.isValid() ? QStringLiteral("refused") : id.error().message()));
        return false;
    }
    // Loading does not run the script yet; this call does, and the first report follows from it.
    callScripting(m_bus, QStringLiteral("start"), {});
    return true;
}

QString KWinWindowOrigin::introspect(const QString&) const {
    return QStringLiteral(R"(<interface name="org.corvane.WindowOrigin"><method name="report"/></interface>)");
}

// Receives the calls made to objectPath. Answering false tells Qt that the message was not
// handled, and Qt then sends the caller an error.
bool KWinWindowOrigin::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.interface() != reportInterface || message.member() != QLatin1String("report"))
        return false;
    // Only KWin, whose script this is, may say where windows are.
    const QDBusReply<QString> owner = connection.interface()->serviceOwner(kwin);
    // message.service() is the sender's unique name, such as :1.7, so KWin's well-known name is
    // resolved to its present owner before the two are compared.
    if (!owner.isValid() || owner.value() != message.service())
        return false;
    const QVariantList arguments = message.arguments();
    if (arguments.size() != 7)
        return false;
    auto number = [&](int i) { return arguments.at(i).toDouble(); };
    Report report{qint32(number(0)), QRectF(number(1), number(2), number(3), number(4)), QPointF(number(5), number(6))};
    {
        // The lock ends with this block, before reported() is emitted: a directly connected slot
        // may call lastReport(), which would deadlock on the non-recursive mutex if it were still
        // held.
        const QMutexLocker lock(&m_mutex);
        m_report = report;
    }
    if (message.isReplyRequired())
        connection.send(message.createReply());
    Q_EMIT reported();
    return true;
}

std::optional<KWinWindowOrigin::Report> KWinWindowOrigin::lastReport() const {
    const QMutexLocker lock(&m_mutex);
    return m_report;
}

std::optional<QPointF> KWinWindowOrigin::activeWindowOrigin(qint32 processID) {
    const QMutexLocker lock(&m_mutex);
    // Process 0 stands for "no active window", so it matches nobody, not even a caller asking for
    // 0. After report(4242, 100, 50, 800, 600, …), process 4242 gets (100, 50) and other processes
    // get none.
    if (!m_report || m_report->processID == 0 || m_report->processID != processID)
        return std::nullopt;
    return m_report->bufferGeometry.topLeft();
}

} // namespace corvane
