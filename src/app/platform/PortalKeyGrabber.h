#pragma once

#include "access/DesktopPortal.h"
#include "shortcuts/DesktopShortcutService.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QSet>
#include <memory>
#include <optional>

namespace corvane {

// Global shortcuts through the desktop portal's GlobalShortcuts (KDE Plasma 6.1 and later, GNOME 48 and
// later, Hyprland): the desktop owns the keys. Corvane opens one session under a stable token, so that the
// desktop finds the shortcuts the person confirmed at an earlier launch, lists them, and asks the desktop
// to bind only the ids it does not hold yet, each with its description and Corvane's recorded keys as the
// preferred trigger; the desktop may ask the person in its own dialog and choose other keys.
// triggerDescription() is what the desktop says the keys are. A name the desktop does not hold yet is
// pending until the desktop answers (settled(): bound, or refused by the desktop or the person); a change
// made in the desktop's own settings comes as bindingsChanged(). Activated and Deactivated arrive as the
// name's press and release.
//
// Threads: GUI thread.
class PortalKeyGrabber final : public DesktopShortcutService {
    Q_OBJECT

public:
    static const QString interface;
    static const QString sessionToken;

    // Opens the session and lists the bound shortcuts (no dialog is shown for either); null when the
    // portal has no GlobalShortcuts or refuses the session. Waits at most a few seconds.
    static std::unique_ptr<PortalKeyGrabber> open(QDBusConnection bus = QDBusConnection::sessionBus(),
                                                  QObject* parent = nullptr);
    ~PortalKeyGrabber() override;

    Result bind(ShortcutName name, const KeyCombination& combination) override;
    void unbind(ShortcutName name, const KeyCombination& combination) override;
    QString boundKeysText(ShortcutName name) const override;
    // Version 2 has the desktop's dialog; version 1 leaves the keys to the desktop's settings.
    KeysOwner keysOwner() const override;
    void openKeysDialog() override;

    // The desktop's own text for the keys bound to the name; empty when it holds none.
    QString triggerDescription(ShortcutName name) const { return m_bound.value(rawValue(name)); }
    uint version() const { return m_version; }
    // Version 2: opens the desktop's dialog where the person changes Corvane's keys; false when the
    // portal has none or refused.
    bool configure();

private Q_SLOTS:
    void activated(const QDBusMessage& message);
    void deactivated(const QDBusMessage& message);
    void shortcutsChanged(const QDBusMessage& message);

private:
    PortalKeyGrabber(QDBusConnection bus, uint version, QObject* parent);
    QCoro::Task<bool> createSession();
    QCoro::Task<bool> list();
    QCoro::Task<void> bindMissing();
    void take(const QVariant& shortcuts);

    DesktopPortal m_portal;
    uint m_version;
    QDBusObjectPath m_session;
    QHash<QString, QString> m_bound;                       // id → the desktop's trigger description
    QHash<QString, std::pair<QString, QString>> m_missing; // id → description, preferred trigger
    bool m_binding = false;
};

} // namespace corvane
