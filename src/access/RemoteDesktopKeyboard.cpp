/*
 * Types key chords through a desktop portal session that is opened on demand. start() makes three
 * requests in a fixed order, CreateSession, SelectDevices and Start, and stops at the first that
 * fails. The session path is stored after the last one succeeds, and sendKeysym() needs it for
 * each key. A refused key discards the session, so the next prepare() opens a new one.
 */
#include "access/RemoteDesktopKeyboard.h"

#include "kit/app/Log.h"

#include <QDBusMessage>
#include <atomic>
#include <QDBusPendingCall>

namespace corvane {

namespace {

constexpr quint32 keyboardDevice = 1;
// X keysyms. For Latin letters the value equals the character code, so 0x63 is a lowercase c and
// the chord needs no Shift.
constexpr quint32 controlL = 0xffe3;
constexpr quint32 letterC = 0x63;
constexpr quint32 letterV = 0x76;
// How long the person may take to answer the desktop's consent dialog.
constexpr double consentSeconds = 120;
// A session's token must differ from the others' open on the same connection.
std::atomic<int> sessions = 0;

} // namespace

const QString RemoteDesktopKeyboard::interface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");

RemoteDesktopKeyboard::RemoteDesktopKeyboard(QDBusConnection bus) : m_portal(std::move(bus)) {}

RemoteDesktopKeyboard::~RemoteDesktopKeyboard() {
    // The call does not wait for an answer, so destruction is not held up by the portal.
    if (m_session)
        m_portal.bus().asyncCall(QDBusMessage::createMethodCall(DesktopPortal::service, m_session->path(),
                                                                QStringLiteral("org.freedesktop.portal.Session"),
                                                                QStringLiteral("Close")));
}

QCoro::Task<bool> RemoteDesktopKeyboard::start() {
    // Makes repeated calls cheap: prepare() can run before each use and asks for consent again
    // only once the session is gone.
    if (m_session)
        co_return true;
    // The counter is raised before use, so the first token is corvane_keys_1 and the next
    // corvane_keys_2. The last argument is the time limit in seconds.
    const PortalResponse created = co_await m_portal.request(
        interface, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), QStringLiteral("corvane_keys_%1").arg(++sessions)}}, 10);
    if (!created.succeeded()) {
        qCWarning(lcAccess, "The desktop portal opened no remote keyboard session: %s",
                  qUtf8Printable(created.error.isEmpty() ? QStringLiteral("no answer") : created.error));
        co_return false;
    }
    // A string in the documented reply; some portals send an object path.
    const QVariant handle = created.results.value(QStringLiteral("session_handle"));
    // Both forms end up as an object path, the type the next two requests must carry as their
    // first argument.
    const QDBusObjectPath session(handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                                       : handle.toString());
    const PortalResponse selected = co_await m_portal.request(
        interface, QStringLiteral("SelectDevices"), {QVariant::fromValue(session)},
        {{QStringLiteral("types"), keyboardDevice}}, 10);
    if (!selected.succeeded()) {
        qCWarning(lcAccess, "The desktop portal gave no keyboard to the remote session");
        co_return false;
    }
    // This is the request that may wait for a person, hence 120 seconds instead of the 10 given to
    // the others.
    const PortalResponse started = co_await m_portal.request(
        interface, QStringLiteral("Start"), {QVariant::fromValue(session), QString()}, {}, consentSeconds);
    if (!started.succeeded()) {
        qCWarning(lcAccess, "The remote keyboard session was refused or not answered");
        co_return false;
    }
    // Set only now, so isStarted() and sendKeysym() do not see a session that is still being
    // negotiated.
    m_session = session;
    co_return true;
}

bool RemoteDesktopKeyboard::sendKeysym(quint32 keysym, bool pressed) {
    if (!m_session)
        return false;
    // D-Bus tells signed from unsigned arguments, so the casts matter: the keysym travels as a
    // signed integer, the state as an unsigned one, 1 for pressed and 0 for released.
    const QDBusMessage answer =
        m_portal.call(interface, QStringLiteral("NotifyKeyboardKeysym"),
                      {QVariant::fromValue(*m_session), QVariantMap(), int(keysym), uint(pressed ? 1 : 0)});
    if (answer.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcAccess, "The desktop portal refused a key: %s", qUtf8Printable(answer.errorMessage()));
        // Later keys then return false without a bus call, until start() has opened another
        // session.
        m_session.reset();
        return false;
    }
    return true;
}

bool RemoteDesktopKeyboard::sendChord(std::initializer_list<quint32> keysyms) {
    bool sent = true;
    // sendKeysym() stands to the left of && so that it is called for each keysym even after a
    // failure, while the result stays false. {controlL, letterC} gives Control down, c down, c up,
    // Control up.
    for (const quint32 keysym : keysyms)
        sent = sendKeysym(keysym, true) && sent;
    for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it)
        sent = sendKeysym(*it, false) && sent;
    return sent;
}

void RemoteDesktopKeyboard::sendCopy() {
    sendChord({controlL, letterC});
}

void RemoteDesktopKeyboard::sendPaste() {
    sendChord({controlL, letterV});
}

} // namespace corvane
