#pragma once

#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QHash>
#include <QObject>

namespace corvane {

class DesktopAppearance;

// Feeds a DesktopAppearance from the desktop's settings portal (org.freedesktop.portal.Settings on the
// session bus): reads each of DesktopPreferences::keys() once the portal's owner on the bus is known,
// and again whenever a new owner takes its name (it may start after Corvane, or restart), with ReadOne,
// or with Read on a portal older than version 2; follows SettingChanged, from the portal's owner only.
// Nothing blocks: answers arrive on the event loop, and an answer older than a change already signalled
// for its key is dropped. Without a session bus or a portal nothing is fed.
// Threads: GUI thread.
class PortalSettings : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    explicit PortalSettings(DesktopAppearance& appearance, QObject* parent = nullptr);

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void listen();
    void ownerKnown(const QString& owner);
    void readAll();
    void read(const QString& group, const QString& key, bool legacy);

    DesktopAppearance& m_appearance;
    QDBusServiceWatcher m_watcher;
    QString m_owner;                   // the portal's unique name on the bus; empty while it does not run
    bool m_listening = false;          // SettingChanged is connected
    QHash<QString, quint64> m_changes; // "group key" -> signals seen
};

} // namespace corvane
