#pragma once

#include "shortcuts/DesktopShortcutService.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>
#include <memory>

namespace corvane {

// Global shortcuts through KDE's shortcut service (org.kde.kglobalaccel, inside KWin on Plasma 5.27 and
// 6.0): each shortcut name is one action of the "corvane" component (named in the desktop's shortcut
// settings as the desktop file names it), given its keys with setShortcut, and the service signals both
// the press and the release of the keys whatever window is active. The service
// answers the keys it granted: a combination that another component holds comes back as 0, and is
// reported held elsewhere. The keys are set without the service's autoloading, so Corvane's recorder stays
// what decides them; the service keeps them in kglobalshortcutsrc, so they hold across restarts.
//
// Threads: GUI thread. grab() and ungrab() wait for the service's answer (a local bus call, bounded by
// a short timeout).
class KGlobalAccelKeyGrabber final : public DesktopShortcutService {
    Q_OBJECT

public:
    // Null when the service is not on the bus.
    static std::unique_ptr<KGlobalAccelKeyGrabber> open(QDBusConnection bus = QDBusConnection::sessionBus(),
                                                        QObject* parent = nullptr);
    ~KGlobalAccelKeyGrabber() override;

    // Per name: the action is the name's identifier.
    Result bind(ShortcutName name, const KeyCombination& combination) override;
    void unbind(ShortcutName name, const KeyCombination& combination) override;
    // Without a name, the action is the combination's stored text.
    Result grab(const KeyCombination& combination) override;
    void ungrab(const KeyCombination& combination) override;

    // Binds `combination` to the action `action` (shown as `label` in the desktop's shortcut settings).
    Result grabAction(const QString& action, const QString& label, const KeyCombination& combination);
    void ungrabAction(const QString& action);

    static const QString component;

Q_SIGNALS:
    void actionPressed(const QString& action);
    void actionReleased(const QString& action);

private Q_SLOTS:
    void shortcutPressed(const QString& component, const QString& action, qlonglong timestamp);
    void shortcutReleased(const QString& component, const QString& action, qlonglong timestamp);

private:
    KGlobalAccelKeyGrabber(QDBusConnection bus, QObject* parent);
    QStringList actionId(const QString& action, const QString& label) const;
    bool listen();

    QDBusConnection m_bus;
    bool m_listening = false;
    QHash<QString, KeyCombination> m_actions; // granted keys, per action
};

// The key code the service speaks: the Qt key with Qt's modifier bits. None for a combination Qt cannot
// name (the Function modifier).
std::optional<int> kglobalaccelKeyCode(const KeyCombination& combination);

} // namespace corvane
