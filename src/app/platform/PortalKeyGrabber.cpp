/*
 * Speaks to the desktop portal over one session and keeps m_bound as a copy of what the desktop
 * last said it holds. open() creates the session and lists its shortcuts before anyone gets the
 * object, so bind() can answer at once for a known id. Unknown ids gather in m_missing, and
 * bindMissing() sends them in one request and reports each through settled(). Answers and change
 * signals that carry a shortcut list go through take(), which replaces m_bound as a whole.
 */
#include "platform/PortalKeyGrabber.h"

#include "kit/app/Log.h"
#include "platform/XkbKeyNames.h"
#include "shortcuts/DesktopShortcutAction.h"

#include <QCoroTask>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QPointer>
#include <QTimer>

namespace corvane {

// One shortcut as the portal speaks it: (sa{sv}).
struct PortalShortcut {
    QString id;
    // Outgoing, it holds the description and perhaps a preferred_trigger; incoming, take() reads
    // trigger_description first and preferred_trigger after it.
    QVariantMap properties;
};

// The fields must be written in the order in which the operator below reads them, as D-Bus
// structures carry no field names.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace corvane

// The macro specialises a Qt template in the global namespace, so corvane is closed before it and
// opened again after it.
Q_DECLARE_METATYPE(corvane::PortalShortcut)

namespace corvane {

namespace {

// Applies to each request of createSession() and list() separately.
constexpr double sessionSeconds = 5;
// How long the person may take over the desktop's dialog.
constexpr double dialogSeconds = 300;
constexpr int configureTimeoutMs = 5000;
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// Qt can marshal these types only once they are registered, so open() calls this before anything
// else. The list needs a registration of its own, and the static makes later calls do nothing.
void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// A list nested in a D-Bus map arrives undecoded as a QDBusArgument, while a value already in C++
// form is taken directly. A missing entry is an invalid QVariant and gives an empty list.
QList<PortalShortcut> shortcutsOf(const QVariant& value) {
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<PortalShortcut>>(value.value<QDBusArgument>());
    return value.value<QList<PortalShortcut>>();
}

} // namespace

const QString PortalKeyGrabber::interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// Stable across launches: the desktop keeps the person's keys under it.
const QString PortalKeyGrabber::sessionToken = QStringLiteral("corvane");

std::unique_ptr<PortalKeyGrabber> PortalKeyGrabber::open(QDBusConnection bus, QObject* parent) {
    registerTypes();
    DesktopPortal portal(bus);
    const auto version = portal.version(interface);
    if (!version)
        return nullptr;
    // Portals from 1.19.3 learn a host application's id from the host registry (required from 1.21); an
    // older portal has none, and that is fine.
    QDBusMessage registration = QDBusMessage::createMethodCall(
        DesktopPortal::service, DesktopPortal::path, QStringLiteral("org.freedesktop.host.portal.Registry"),
        QStringLiteral("Register"));
    registration << QStringLiteral("org.corvane.Corvane") << QVariantMap();
    // The answer is ignored on purpose, as an error from a portal without the registry is
    // expected. The call comes before the session request so that the id is known by then.
    bus.call(registration, QDBus::Block, 3000);

    std::unique_ptr<PortalKeyGrabber> grabber(new PortalKeyGrabber(bus, *version, parent));
    // The && stops at a failed createSession(), because list() needs the session handle. waitFor()
    // runs an event loop meanwhile, so other events can be handled before open() returns.
    auto opened = [](PortalKeyGrabber* self) -> QCoro::Task<bool> {
        co_return co_await self->createSession() && co_await self->list();
    };
    // Returning here destroys the grabber, and its destructor closes the session if one was
    // already opened.
    if (!QCoro::waitFor(opened(grabber.get())))
        return nullptr;
    return grabber;
}

PortalKeyGrabber::PortalKeyGrabber(QDBusConnection bus, uint version, QObject* parent)
    : DesktopShortcutService(parent), m_portal(bus), m_version(version) {
    // The signals are connected before a session exists. The slots compare the session path, so
    // those of other sessions are dropped.
    for (const char* signal : {"Activated", "Deactivated", "ShortcutsChanged"}) {
        const QByteArray slot = signal == QByteArrayView("Activated") ? SLOT(activated(QDBusMessage))
                                : signal == QByteArrayView("Deactivated")
                                    ? SLOT(deactivated(QDBusMessage))
                                    : SLOT(shortcutsChanged(QDBusMessage));
        bus.connect(DesktopPortal::service, DesktopPortal::path, interface, QLatin1String(signal), this,
                    slot);
    }
}

PortalKeyGrabber::~PortalKeyGrabber() {
    // An empty path means no session was opened. The call does not wait for an answer, so
    // destruction is not held up.
    if (!m_session.path().isEmpty())
        m_portal.bus().call(QDBusMessage::createMethodCall(DesktopPortal::service, m_session.path(),
                                                           sessionInterface, QStringLiteral("Close")),
                            QDBus::NoBlock);
}

QCoro::Task<bool> PortalKeyGrabber::createSession() {
    const PortalResponse created =
        co_await m_portal.request(interface, QStringLiteral("CreateSession"), {},
                                  {{QStringLiteral("session_handle_token"), sessionToken}}, sessionSeconds);
    if (!created.succeeded()) {
        qCWarning(
            lcShortcuts, "The desktop portal opened no shortcut session: %s",
            qUtf8Printable(created.error.isEmpty() ? QStringLiteral("refused or no answer") : created.error));
        co_return false;
    }
    // The handle is accepted both as an object path and as a plain string; a missing one ends as
    // an empty path, which counts as failure.
    const QVariant handle = created.results.value(QStringLiteral("session_handle"));
    m_session = QDBusObjectPath(handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                                     : handle.toString());
    co_return !m_session.path().isEmpty();
}

// Runs after createSession(), whose handle it passes on. A failed answer leaves m_bound untouched.
QCoro::Task<bool> PortalKeyGrabber::list() {
    const PortalResponse listed = co_await m_portal.request(
        interface, QStringLiteral("ListShortcuts"), {QVariant::fromValue(m_session)}, {}, sessionSeconds);
    if (!listed.succeeded())
        co_return false;
    take(listed.results.value(QStringLiteral("shortcuts")));
    co_return true;
}

// Expects the complete list: an id that is missing from it is no longer bound afterwards.
void PortalKeyGrabber::take(const QVariant& shortcuts) {
    m_bound.clear();
    for (const PortalShortcut& shortcut : shortcutsOf(shortcuts)) {
        QString keys = shortcut.properties.value(QStringLiteral("trigger_description")).toString();
        if (keys.isEmpty())
            keys = shortcut.properties.value(QStringLiteral("preferred_trigger")).toString();
        // A shortcut the person left without keys is not bound.
        if (!keys.isEmpty())
            m_bound.insert(shortcut.id, keys);
    }
}

// An id the desktop already holds is answered as grabbed whatever the combination is, so recording
// other keys here does not change the desktop's keys. For other ids the combination is only a
// wish, and one without a portal trigger is still asked for, with no preferred keys.
KeyGrabber::Result PortalKeyGrabber::bind(ShortcutName name, const KeyCombination& combination) {
    const QString id = rawValue(name);
    if (m_bound.contains(id))
        return Result::grabbed;
    const auto trigger = portalTrigger(combination);
    m_missing.insert(id, {shortcutDescription(name), trigger.value_or(QString())});
    if (!m_binding) {
        // m_binding stays true from here until the answer arrives, so only one request is under
        // way at a time. Three bind() calls in the same event loop turn thus give one
        // BindShortcuts request with three entries.
        m_binding = true;
        // Once the other names of this start-up joined the same request, and so the same dialog.
        QTimer::singleShot(0, this, [this] { bindMissing(); });
    }
    // Not bound until the desktop says so, through settled().
    return Result::pending;
}

// Withdraws a name only while it still waits for bindMissing(). m_bound is left alone, so a later
// bind() of a held name answers grabbed again.
void PortalKeyGrabber::unbind(ShortcutName name, const KeyCombination&) {
    // The desktop owns the keys: only its own settings take a shortcut away.
    m_missing.remove(rawValue(name));
}

QString PortalKeyGrabber::boundKeysText(ShortcutName name) const {
    return triggerDescription(name);
}

KeyGrabber::KeysOwner PortalKeyGrabber::keysOwner() const {
    return m_version >= 2 ? KeysOwner::desktopDialog : KeysOwner::desktopSettings;
}

void PortalKeyGrabber::openKeysDialog() {
    if (!configure())
        qCWarning(lcShortcuts, "The desktop did not open its dialog for Corvane's shortcuts");
}

QCoro::Task<void> PortalKeyGrabber::bindMissing() {
    QList<PortalShortcut> shortcuts;
    for (auto it = m_missing.cbegin(); it != m_missing.cend(); ++it) {
        QVariantMap properties{{QStringLiteral("description"), it->first}};
        if (!it->second.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), it->second);
        shortcuts.append({it.key(), properties});
    }
    // The names now live in the local list. Clearing before the wait lets names asked for
    // meanwhile collect in m_missing for the next round.
    m_missing.clear();
    // Happens when unbind() withdrew the waiting names before the timer fired.
    if (shortcuts.isEmpty()) {
        m_binding = false;
        co_return;
    }
    // The dialog can stay open for minutes, and the grabber may be destroyed in that time. No
    // member may be touched after the wait until this pointer has been tested.
    QPointer self(this);
    const PortalResponse bound = co_await m_portal.request(
        interface, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(m_session), QVariant::fromValue(shortcuts), QString()}, {}, dialogSeconds);
    if (!self)
        co_return;
    // Reset before the signals below, so a slot of settled() that calls bind() can schedule the
    // next round itself. The test of m_binding at the end then avoids a second timer.
    m_binding = false;
    if (bound.succeeded()) {
        // The answer lists every shortcut of the session, with the keys the desktop chose.
        take(bound.results.value(QStringLiteral("shortcuts")));
    } else {
        qCWarning(lcShortcuts, "The desktop did not bind Corvane's shortcuts (%s)",
                  bound.outcome == PortalResponse::Outcome::cancelled ? "declined" : "no answer");
    }
    // Each name that was asked for gets its answer here, also after a failed request, so none
    // stays pending. What decides is m_bound rather than the outcome: with two names asked and
    // keys given to one, the first settles as grabbed and the other as refused.
    for (const PortalShortcut& asked : shortcuts) {
        const auto name = fromRawValue<ShortcutName>(asked.id);
        if (!name)
            continue;
        if (m_bound.contains(asked.id))
            Q_EMIT settled(*name, Result::grabbed, m_bound.value(asked.id));
        else
            Q_EMIT settled(*name, Result::refused, QString());
    }
    // Names asked for while the desktop was answering go in a request of their own.
    if (!m_missing.isEmpty() && !m_binding) {
        m_binding = true;
        QTimer::singleShot(0, this, [this] { bindMissing(); });
    }
}

bool PortalKeyGrabber::configure() {
    if (m_version < 2)
        return false;
    // The call answers at once; the dialog is the desktop's, and what the person changes there comes as
    // ShortcutsChanged.
    const QDBusMessage answer =
        m_portal.call(interface, QStringLiteral("ConfigureShortcuts"),
                      {QVariant::fromValue(m_session), QString(), QVariantMap()}, configureTimeoutMs);
    // A reply means only that the desktop accepted the call, not that any keys were changed.
    return answer.type() == QDBusMessage::ReplyMessage;
}

// The first two arguments are the session and the shortcut id. An id that is no ShortcutName is
// ignored, as the desktop may still hold one that this program does not know.
void PortalKeyGrabber::activated(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).value<QDBusObjectPath>() != m_session)
        return;
    if (const auto name = fromRawValue<ShortcutName>(arguments.at(1).toString()))
        Q_EMIT namedPressed(*name);
}

// Applies the same tests as activated(), so a press that was let through has its release let
// through too.
void PortalKeyGrabber::deactivated(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).value<QDBusObjectPath>() != m_session)
        return;
    if (const auto name = fromRawValue<ShortcutName>(arguments.at(1).toString()))
        Q_EMIT namedReleased(*name);
}

void PortalKeyGrabber::shortcutsChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || arguments.at(0).value<QDBusObjectPath>() != m_session)
        return;
    // m_bound is replaced before the signal goes out, so a listener that calls boundKeysText()
    // reads the new keys.
    take(arguments.at(1));
    Q_EMIT bindingsChanged();
}

} // namespace corvane
