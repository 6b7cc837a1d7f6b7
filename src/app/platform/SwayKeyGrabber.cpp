/*
 * Binds shortcuts through sway's IPC socket. bind() turns a combination into sway's key text and
 * hands it to add(), which looks for the keys in the configuration before it sends bindsym. What
 * sway accepted is kept in m_bound, from which unbind() and rebind() work. The m_events connection
 * stays open for workspace events: when readEvents() sees a reload, rebind() sends every stored
 * binding through add() again, as the new configuration may have taken its keys.
 */
#include "platform/SwayKeyGrabber.h"

#include "access/SwayIpc.h"
#include "kit/app/Log.h"
#include "platform/XkbKeyNames.h"
#include "shortcuts/DesktopShortcutAction.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace corvane {

namespace {

using SwayIpc::Message;

// sway's answer to a command list: one result per command, each with its success.
bool succeeded(const std::optional<QJsonDocument>& reply, QString* error = nullptr) {
    // No answer or an empty list is a failure, and then error is left untouched. Only the first
    // result is read.
    if (!reply || !reply->isArray() || reply->array().isEmpty())
        return false;
    const QJsonObject first = reply->array().first().toObject();
    if (error)
        *error = first.value(QStringLiteral("error")).toString();
    return first.value(QStringLiteral("success")).toBool();
}

// bindsym lines of the default mode's configuration, with its `set $name value` variables put in.
QStringList configuredKeys(const QString& config) {
    QMap<QString, QString> variables;
    QStringList keys;
    static const QRegularExpression set(QStringLiteral(R"(^\s*set\s+(\$\S+)\s+(\S+))"));
    // Group 1 takes the options, so group 2 is the key text alone: `bindsym --release $mod+d exec
    // menu` gives `$mod+d`.
    static const QRegularExpression bind(QStringLiteral(R"(^\s*bindsym\s+((?:--\S+\s+)*)(\S+))"));
    // Open braces so far: a bindsym inside a block, such as a `mode` block, is not counted.
    int depth = 0;
    for (const QString& line : config.split(QLatin1Char('\n'))) {
        if (const auto match = set.match(line); match.hasMatch())
            variables.insert(match.captured(1), match.captured(2));
        else if (const auto binding = bind.match(line); binding.hasMatch() && depth == 0) {
            QString text = binding.captured(2);
            // With `set $mod Mod4` read earlier, `$mod+d` becomes `Mod4+d`. A variable set further
            // down is not known yet.
            for (auto it = variables.cbegin(); it != variables.cend(); ++it)
                text.replace(it.key(), it.value());
            keys << canonicalSwayKeys(text);
        }
        depth += int(line.count(QLatin1Char('{'))) - int(line.count(QLatin1Char('}')));
    }
    return keys;
}

} // namespace

std::unique_ptr<SwayKeyGrabber> SwayKeyGrabber::open(const QString& socket, QObject* parent) {
    // The version itself is not used: an answer shows that sway listens on this socket.
    if (socket.isEmpty() || !SwayIpc::request(socket, Message::getVersion, {}))
        return nullptr;
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<SwayKeyGrabber>(new SwayKeyGrabber(socket, parent));
}

SwayKeyGrabber::SwayKeyGrabber(QString socket, QObject* parent) : DesktopShortcutService(parent), m_socket(std::move(socket)) {
    connect(&m_events, &QLocalSocket::readyRead, this, &SwayKeyGrabber::readEvents);
    m_events.connectToServer(m_socket);
    if (m_events.waitForConnected(2000)) {
        // A reload shows as the workspace event "reload".
        m_events.write(SwayIpc::frame(quint32(Message::subscribe), R"(["workspace"])"));
        m_events.flush();
    } else {
        qCWarning(lcShortcuts, "sway's events cannot be followed: a configuration reload will drop the shortcuts");
    }
}

SwayKeyGrabber::~SwayKeyGrabber() = default;

bool SwayKeyGrabber::configBinds(const QString& keys) const {
    const auto reply = SwayIpc::request(m_socket, Message::getConfig, {});
    // Without an answer the keys count as free, and sway's reply to bindsym decides.
    if (!reply)
        return false;
    // Both sides go through canonicalSwayKeys(), so the comparison does not hang on how the keys
    // were written.
    return configuredKeys(reply->object().value(QStringLiteral("config")).toString())
        .contains(canonicalSwayKeys(keys));
}

KeyGrabber::Result SwayKeyGrabber::add(ShortcutName name, const QString& keys) {
    // bindsym replaces an existing binding of the same keys, so this has to come first.
    if (configBinds(keys))
        return Result::heldElsewhere;
    const QString command = QStringLiteral("bindsym --no-warn %1 exec %2").arg(keys, desktopActionCommand(name));
    QString error;
    if (!succeeded(SwayIpc::request(m_socket, Message::runCommand, command.toUtf8()), &error)) {
        qCWarning(lcShortcuts, "sway did not bind %s: %s", qUtf8Printable(keys), qUtf8Printable(error));
        return Result::unsupported;
    }
    return Result::grabbed;
}

KeyGrabber::Result SwayKeyGrabber::bind(ShortcutName name, const KeyCombination& combination) {
    const auto keys = swayKeys(combination);
    if (!keys)
        return Result::unsupported;
    const Result result = add(name, *keys);
    if (result == Result::grabbed)
        m_bound[name] = *keys;
    return result;
}

void SwayKeyGrabber::unbind(ShortcutName name, const KeyCombination&) {
    const auto it = m_bound.find(name);
    if (it == m_bound.end())
        return;
    // Sends the text that was bound, not one made from the combination. The entry goes whatever
    // sway answers.
    SwayIpc::request(m_socket, Message::runCommand, (QStringLiteral("unbindsym ") + it->second).toUtf8());
    m_bound.erase(it);
}

void SwayKeyGrabber::readEvents() {
    // A read can end in the middle of a message, so new bytes join those left over.
    m_pending += m_events.readAll();
    bool reloaded = false;
    while (const auto message = SwayIpc::takeMessage(m_pending)) {
        const QJsonObject event = QJsonDocument::fromJson(message->second).object();
        if (event.value(QStringLiteral("change")).toString() == QLatin1String("reload"))
            reloaded = true;
    }
    // Done after the loop, so several reloads read together cause one rebinding.
    if (reloaded)
        rebind();
}

void SwayKeyGrabber::rebind() {
    for (auto it = m_bound.begin(); it != m_bound.end();) {
        if (add(it->first, it->second) == Result::grabbed) {
            ++it;
            continue;
        }
        // The reloaded configuration took the keys: that shortcut no longer works.
        qCWarning(lcShortcuts, "After sway's reload, %s is no longer Corvane's", qUtf8Printable(it->second));
        it = m_bound.erase(it);
    }
    // Emitted even when bindings were dropped above or there were none.
    Q_EMIT rebound();
}

} // namespace corvane
