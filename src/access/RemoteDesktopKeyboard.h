#pragma once

#include "access/AccessPorts.h"
#include "access/DesktopPortal.h"

#include <QCoroTask>
#include <QDBusObjectPath>
#include <QString>
#include <optional>

namespace corvane {

// Synthetic keys through the desktop portal's RemoteDesktop interface: the only route by which keys reach
// native Wayland applications (XTest reaches none). A session asks for the keyboard alone; KDE Plasma 5.27
// grants it without a dialog, GNOME asks the person once a session. The session is opened on the first
// use (never at start-up) and kept while the portal keeps it.
//
// Threads: GUI thread.
class RemoteDesktopKeyboard final : public KeystrokeSending {
public:
    explicit RemoteDesktopKeyboard(QDBusConnection bus = QDBusConnection::sessionBus());
    ~RemoteDesktopKeyboard() override;

    static const QString interface;

    // Opens the session when none is open; false when the portal has no RemoteDesktop, or the person or
    // the desktop refused. Waits for the person's answer where the desktop asks for consent.
    QCoro::Task<bool> start();
    bool isStarted() const { return m_session.has_value(); }

    // Presses (true) or releases (false) the key that types `keysym` in the current layout.
    bool sendKeysym(quint32 keysym, bool pressed);
    // Presses and releases the keysyms in order, and releases them in reverse order.
    bool sendChord(std::initializer_list<quint32> keysyms);

    // Opens the session at the first fallback use.
    QCoro::Task<bool> prepare() override { return start(); }
    void sendCopy() override;
    void sendPaste() override;
    // The portal tells nothing of the keys the person holds: false, and callers wait a short fixed time.
    bool modifiersHeld() override { return false; }

private:
    DesktopPortal m_portal;
    std::optional<QDBusObjectPath> m_session;
};

} // namespace corvane
