/*
 * Types key chords into GNOME Shell through blocking calls on the session bus. The constructor
 * obtains a session's object path and starts it, later key events go to that path, and the
 * destructor stops it. While the path is empty, these calls do nothing.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantList>
#include <initializer_list>
#include <iterator>

namespace corvane::test {

namespace keysym {
constexpr unsigned control = 0xffe3, alt = 0xffe9, escape = 0xff1b, returnKey = 0xff0d, space = 0x20;
}

// A keyboard on the shell, through Mutter's remote-desktop session.
class ShellKeyboard {
public:
    ShellKeyboard() {
        const QDBusMessage created =
            call(QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                 QStringLiteral("org.gnome.Mutter.RemoteDesktop"), QStringLiteral("CreateSession"), {});
        // A first argument that is no object path, such as an error's text, converts to an empty
        // path.
        if (!created.arguments().isEmpty())
            m_session = created.arguments().first().value<QDBusObjectPath>().path();
        session(QStringLiteral("Start"), {});
        // The shell starts in the overview, which would take the keys.
        tap({keysym::escape});
    }
    ~ShellKeyboard() { session(QStringLiteral("Stop"), {}); }

    // Tells only that a path was obtained, not how Start was answered.
    bool isOpen() const { return !m_session.isEmpty(); }
    // Presses the keysyms in order and releases them in reverse order.
    void tap(std::initializer_list<unsigned> keysyms) {
        for (unsigned keysym : keysyms)
            session(QStringLiteral("NotifyKeyboardKeysym"), {keysym, true});
        // For {control, alt, space}, space goes up first, while both modifiers are still down.
        for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it)
            session(QStringLiteral("NotifyKeyboardKeysym"), {*it, false});
    }

private:
    static QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.gnome.Mutter.RemoteDesktop"), path, interface, method);
        message.setArguments(arguments);
        // Waits up to 5000 ms per call, so a three-key tap makes six waits in turn.
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
    }
    void session(const QString& method, const QVariantList& arguments) {
        if (!m_session.isEmpty())
            call(m_session, QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method, arguments);
    }
    QString m_session;
};

} // namespace corvane::test
