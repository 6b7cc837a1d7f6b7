#pragma once

#include "shortcuts/DesktopShortcutService.h"

#include <QLocalSocket>
#include <map>
#include <memory>

namespace corvane {

// Global shortcuts on sway: each name is a `bindsym <keys> exec <the desktop file's action line>` added
// through sway's IPC socket, so pressing the keys asks the running instance, over the session bus, to
// start the job (on press: sway runs the command when the keys go down). A reload of sway's configuration
// drops bindings made at run time; this object watches for it and adds them again. A combination that
// sway's configuration already binds is the person's own: it is reported held elsewhere, never replaced.
//
// Threads: GUI thread. bind() and unbind() wait for sway's answer (a local socket, short timeout).
class SwayKeyGrabber final : public DesktopShortcutService {
    Q_OBJECT

public:
    // Null outside sway (no SWAYSOCK) or when sway does not answer.
    static std::unique_ptr<SwayKeyGrabber> open(const QString& socket, QObject* parent = nullptr);
    ~SwayKeyGrabber() override;

    bool isPressOnly() const override { return true; }
    Result bind(ShortcutName name, const KeyCombination& combination) override;
    void unbind(ShortcutName name, const KeyCombination& combination) override;

Q_SIGNALS:
    // After a configuration reload, once every binding was added again.
    void rebound();

private:
    SwayKeyGrabber(QString socket, QObject* parent);
    Result add(ShortcutName name, const QString& keys);
    bool configBinds(const QString& keys) const;
    void readEvents();
    void rebind();

    QString m_socket;
    QLocalSocket m_events;
    QByteArray m_pending;
    std::map<ShortcutName, QString> m_bound; // sway's key text, per name
};

} // namespace corvane
