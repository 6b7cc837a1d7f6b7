/*
 * Carries shortcut requests to KDE's service as blocking D-Bus calls and turns the service's
 * signals back into Qt signals. bind() and grab() differ only in the action id they choose; both
 * end in grabAction(), which registers the action, subscribes to the component's signals, sets the
 * keys and checks which keys were granted. unbind() and ungrab() end in ungrabAction(). m_actions
 * is filled only after a grant, and the press and release slots read it to find the combination of
 * an action that is not a shortcut name.
 */
#include "platform/KGlobalAccelKeyGrabber.h"

#include "kit/app/Log.h"
#include "shortcuts/DesktopShortcutAction.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QKeySequence>

namespace corvane {

namespace {

const QString service = QStringLiteral("org.kde.kglobalaccel");
const QString path = QStringLiteral("/kglobalaccel");
const QString interface = QStringLiteral("org.kde.KGlobalAccel");
const QString componentInterface = QStringLiteral("org.kde.kglobalaccel.Component");
const QString friendlyName = QStringLiteral("Corvane");
// setShortcut flags: mark the action present; NoAutoloading makes the service take the keys given instead
// of the ones it stored.
constexpr uint setPresent = 2;
constexpr uint noAutoloading = 4;
// Bounds one call, not a whole operation. A first grabAction() makes three such calls, and two
// more when the keys are held elsewhere, so the waits can add up to nearly 15 seconds.
constexpr int timeoutMs = 3000;

} // namespace

const QString KGlobalAccelKeyGrabber::component = QStringLiteral("corvane");

// The stored text is parsed as Qt's portable text, and anything but exactly one chord gives no
// code. Ctrl+A, for example, becomes 0x04000000 | 0x41 = 0x04000041.
std::optional<int> kglobalaccelKeyCode(const KeyCombination& combination) {
    const QKeySequence sequence = QKeySequence::fromString(combination.storageText(), QKeySequence::PortableText);
    if (sequence.count() != 1)
        return std::nullopt;
    return sequence[0].toCombined();
}

std::unique_ptr<KGlobalAccelKeyGrabber> KGlobalAccelKeyGrabber::open(QDBusConnection bus, QObject* parent) {
    // The order matters: interface() can be null without a connection, so it is tested before it
    // is used. The last test asks only whether the name has an owner now; it does not start the
    // service.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service))
        return nullptr;
    return std::unique_ptr<KGlobalAccelKeyGrabber>(new KGlobalAccelKeyGrabber(std::move(bus), parent));
}

KGlobalAccelKeyGrabber::KGlobalAccelKeyGrabber(QDBusConnection bus, QObject* parent)
    : DesktopShortcutService(parent), m_bus(std::move(bus)) {}

KGlobalAccelKeyGrabber::~KGlobalAccelKeyGrabber() = default;

// The service reads the four strings by position: the ids of the component and the action first,
// then the display texts of both in the same order.
QStringList KGlobalAccelKeyGrabber::actionId(const QString& action, const QString& label) const {
    return {component, action, friendlyName, label};
}

// Subscribes once for all actions, since both signals carry the action id. A failure leaves
// m_listening false, so the next grabAction() tries again.
bool KGlobalAccelKeyGrabber::listen() {
    if (m_listening)
        return true;
    // The component's object exists once an action of it is registered.
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("getComponent"));
    call << component;
    const QDBusReply<QDBusObjectPath> reply = m_bus.call(call, QDBus::Block, timeoutMs);
    if (!reply.isValid()) {
        qCWarning(lcShortcuts, "KDE's shortcut service has no component for Corvane: %s",
                  qUtf8Printable(reply.error().message()));
        return false;
    }
    // The object path is taken from the service's answer, so no rule for building it from the
    // component name is needed here.
    const QString object = reply.value().path();
    m_listening =
        m_bus.connect(service, object, componentInterface, QStringLiteral("globalShortcutPressed"), this,
                      SLOT(shortcutPressed(QString, QString, qlonglong))) &&
        m_bus.connect(service, object, componentInterface, QStringLiteral("globalShortcutReleased"), this,
                      SLOT(shortcutReleased(QString, QString, qlonglong)));
    return m_listening;
}

// The name's raw value is the action id, which lets shortcutPressed() and shortcutReleased() turn
// the id back into the name with fromRawValue().
KeyGrabber::Result KGlobalAccelKeyGrabber::bind(ShortcutName name, const KeyCombination& combination) {
    return grabAction(rawValue(name), shortcutDescription(name), combination);
}

void KGlobalAccelKeyGrabber::unbind(ShortcutName name, const KeyCombination&) {
    ungrabAction(rawValue(name));
}

KeyGrabber::Result KGlobalAccelKeyGrabber::grab(const KeyCombination& combination) {
    return grabAction(combination.storageText(), combination.storageText(), combination);
}

void KGlobalAccelKeyGrabber::ungrab(const KeyCombination& combination) {
    ungrabAction(combination.storageText());
}

// Answers heldElsewhere only when the service replied without granting the key. A combination
// without a key code, a failed call and a failed subscription all answer unsupported.
KeyGrabber::Result KGlobalAccelKeyGrabber::grabAction(const QString& action, const QString& label,
                                                      const KeyCombination& combination) {
    const auto code = kglobalaccelKeyCode(combination);
    if (!code)
        return Result::unsupported;
    const QStringList id = actionId(action, label);
    QDBusMessage registration = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("doRegister"));
    registration << id;
    if (const QDBusMessage answer = m_bus.call(registration, QDBus::Block, timeoutMs);
        answer.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcShortcuts, "KDE's shortcut service refused to register %s: %s", qUtf8Printable(action),
                  qUtf8Printable(answer.errorMessage()));
        return Result::unsupported;
    }
    // Has to follow doRegister, which creates the component's object, and comes before
    // setShortcut, so the subscription is in place when the keys become active.
    if (!listen())
        return Result::unsupported;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("setShortcut"));
    call << id << QVariant::fromValue(QList<int>{*code}) << (setPresent | noAutoloading);
    const QDBusReply<QList<int>> granted = m_bus.call(call, QDBus::Block, timeoutMs);
    if (!granted.isValid()) {
        qCWarning(lcShortcuts, "KDE's shortcut service did not set %s: %s", qUtf8Printable(action),
                  qUtf8Printable(granted.error().message()));
        return Result::unsupported;
    }
    // The service answers the keys it really gave the action; a combination another component holds
    // comes back as 0.
    if (!granted.value().contains(*code)) {
        // Takes the registration above down again, so no action without keys stays behind, and
        // drops any combination m_actions still held for this action.
        ungrabAction(action);
        return Result::heldElsewhere;
    }
    // A second grant for the same action replaces its earlier combination.
    m_actions.insert(action, combination);
    return Result::grabbed;
}

// The local entry goes first and the answers of both calls are ignored, so the action is forgotten
// here even when the service does not reply. The keys are cleared with an empty list before the
// action is unregistered.
void KGlobalAccelKeyGrabber::ungrabAction(const QString& action) {
    m_actions.remove(action);
    const QStringList id = actionId(action, QString());
    QDBusMessage clear = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("setShortcut"));
    clear << id << QVariant::fromValue(QList<int>{}) << (setPresent | noAutoloading);
    m_bus.call(clear, QDBus::Block, timeoutMs);
    // Forgotten altogether, so that the desktop's settings list no stale action.
    QDBusMessage forget = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("unregister"));
    forget << component << action;
    m_bus.call(forget, QDBus::Block, timeoutMs);
}

// actionPressed goes out for each action of this component. After it comes namedPressed if the id
// is a shortcut name, or pressed if m_actions knows the id, but not both.
void KGlobalAccelKeyGrabber::shortcutPressed(const QString& from, const QString& action, qlonglong) {
    if (from != component)
        return;
    Q_EMIT actionPressed(action);
    if (const auto name = fromRawValue<ShortcutName>(action))
        Q_EMIT namedPressed(*name);
    else if (const auto it = m_actions.constFind(action); it != m_actions.cend())
        Q_EMIT pressed(*it);
}

// Mirrors shortcutPressed(). If the id is no shortcut name and ungrabAction() has already removed
// it from m_actions, only actionReleased goes out.
void KGlobalAccelKeyGrabber::shortcutReleased(const QString& from, const QString& action, qlonglong) {
    if (from != component)
        return;
    Q_EMIT actionReleased(action);
    if (const auto name = fromRawValue<ShortcutName>(action))
        Q_EMIT namedReleased(*name);
    else if (const auto it = m_actions.constFind(action); it != m_actions.cend())
        Q_EMIT released(*it);
}

} // namespace corvane
