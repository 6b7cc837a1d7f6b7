#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QPoint>
#include <QVariantList>
#include <initializer_list>
#include <iterator>

namespace corvane::test {

namespace keysym {
constexpr unsigned control = 0xffe3, alt = 0xffe9, escape = 0xff1b, returnKey = 0xff0d, space = 0x20;
}

// A keyboard and a pointer on the shell, through Mutter's remote-desktop session.
class ShellInput {
public:
    ShellInput() {
        const QDBusMessage created =
            call(QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                 QStringLiteral("org.gnome.Mutter.RemoteDesktop"), QStringLiteral("CreateSession"), {});
        if (!created.arguments().isEmpty())
            m_session = created.arguments().first().value<QDBusObjectPath>().path();
        session(QStringLiteral("Start"), {});
        // The shell starts in the overview, which would take the keys.
        tap({keysym::escape});
    }
    ~ShellInput() { session(QStringLiteral("Stop"), {}); }

    bool isOpen() const { return !m_session.isEmpty(); }
    // Presses the keysyms in order and releases them in reverse order.
    void tap(std::initializer_list<unsigned> keysyms) {
        for (unsigned keysym : keysyms)
            session(QStringLiteral("NotifyKeyboardKeysym"), {keysym, true});
        for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it)
            session(QStringLiteral("NotifyKeyboardKeysym"), {*it, false});
    }
    // Moves the pointer to a point of the screen whose bottom-right corner is `corner`. Without a screen-cast
    // stream the pointer moves only relative to where it is: first into that corner, where the screen's
    // edges stop it (the top-left one would open the overview).
    void moveTo(QPoint point, QPoint corner) {
        moveBy(100000, 100000);
        moveBy(point.x() - corner.x(), point.y() - corner.y());
    }
    void moveBy(double dx, double dy) { session(QStringLiteral("NotifyPointerMotionRelative"), {dx, dy}); }
    void button(bool down) {
        constexpr int leftButton = 0x110; // BTN_LEFT
        session(QStringLiteral("NotifyPointerButton"), {leftButton, down});
    }
    void clickAt(QPoint point, QPoint corner) {
        moveTo(point, corner);
        button(true);
        button(false);
    }

private:
    static QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.gnome.Mutter.RemoteDesktop"), path, interface, method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
    }
    void session(const QString& method, const QVariantList& arguments) {
        if (!m_session.isEmpty())
            call(m_session, QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method, arguments);
    }
    QString m_session;
};

} // namespace corvane::test
