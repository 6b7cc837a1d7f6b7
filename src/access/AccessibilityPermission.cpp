/*
 * Asks the session bus whether the desktop's accessibility is on, turns it on, or opens a settings
 * program for it. The reads and the switch go through statusCall(), which blocks the calling
 * thread until the bus answers or the time limit passes. request() chooses between the switch and
 * the settings by the prompted flag, which lives only as long as the process.
 */
#include "access/AccessibilityPermission.h"

#include "kit/app/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

namespace corvane {

// Depends on its argument alone: false gives systemPrompt, true gives settingsPane.
AccessRequestStep nextAccessRequestStep(bool hasPromptedThisLaunch) {
    return hasPromptedThisLaunch ? AccessRequestStep::settingsPane : AccessRequestStep::systemPrompt;
}

namespace AccessibilityPermission {

namespace {
// Set by prompt() and never cleared, so a run leads to the settings from its second request on.
bool prompted = false;
constexpr int busTimeoutMs = 1000;

QDBusMessage statusCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, busTimeoutMs);
}
} // namespace

// An error, a timeout or an empty reply counts as not granted.
bool isGranted() {
    const QDBusMessage reply =
        statusCall(QStringLiteral("Get"), {QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // Properties.Get wraps the value in a D-Bus variant, which has to be unwrapped before the
    // boolean can be read.
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

bool hasPromptedThisLaunch() {
    return prompted;
}

void prompt() {
    // Set before the call, so even a failed attempt makes the next request() open the settings.
    prompted = true;
    // Properties.Set takes a variant as its third argument; a bare bool would be sent with another
    // signature.
    const QDBusMessage reply =
        statusCall(QStringLiteral("Set"), {QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                                           QVariant::fromValue(QDBusVariant(true))});
    if (reply.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcAccess, "The desktop's accessibility could not be turned on: %s",
                  qUtf8Printable(reply.errorMessage()));
}

void request() {
    switch (nextAccessRequestStep(prompted)) {
    case AccessRequestStep::systemPrompt:
        prompt();
        break;
    case AccessRequestStep::settingsPane:
        openSettingsPane();
        break;
    }
}

std::optional<QStringList> settingsCommand() {
    // The variable may list several names, as in "ubuntu:GNOME", hence the lower-casing and the
    // search for a part.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
    QList<QStringList> candidates;
    if (desktop.contains(QStringLiteral("kde")))
        candidates << QStringList{QStringLiteral("systemsettings"), QStringLiteral("kcm_access")};
    if (desktop.contains(QStringLiteral("xfce")))
        candidates << QStringList{QStringLiteral("xfce4-accessibility-settings")};
    if (desktop.contains(QStringLiteral("mate")))
        candidates << QStringList{QStringLiteral("mate-at-properties")};
    // Added on every desktop, after the specific ones: on KDE without systemsettings,
    // gnome-control-center is tried next.
    candidates << QStringList{QStringLiteral("gnome-control-center"), QStringLiteral("universal-access")}
               << QStringList{QStringLiteral("cinnamon-settings"), QStringLiteral("universal-access")};
    // The first candidate whose program is found in PATH wins, so the order of the list is the
    // order of preference.
    for (const QStringList& command : candidates)
        if (!QStandardPaths::findExecutable(command.first()).isEmpty())
            return command;
    return std::nullopt;
}

QString restartNote() {
    return QStringLiteral("Les applications Qt déjà ouvertes doivent être relancées pour que Corvane lise "
                          "leur texte.");
}

void openSettingsPane() {
    const std::optional<QStringList> command = settingsCommand();
    if (!command) {
        qCWarning(lcAccess, "No accessibility settings are known for this desktop");
        return;
    }
    // The first entry is the program and the rest its arguments: "systemsettings" is started with
    // "kcm_access".
    QProcess::startDetached(command->first(), command->mid(1));
}

} // namespace AccessibilityPermission
} // namespace corvane
