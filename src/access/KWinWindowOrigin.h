#pragma once

#include "access/WindowOrigin.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QRectF>
#include <memory>

namespace corvane {

// The active window's place on a KWin desktop (KDE Plasma on Wayland), where no client may ask where a
// window is: a small KWin script, loaded through org.kde.KWin's /Scripting, follows the active window and
// calls back over the session bus with its process and buffer geometry (the surface, whose corner is where
// the window-relative coordinates of its accessibility rectangles start) and the pointer's position, each
// time the active window changes or moves. The last report is kept, so asking costs no bus message.
//
// Threads: created, and called back, on the GUI thread; activeWindowOrigin() and the accessors from any
// thread (the report is kept under a mutex).
class KWinWindowOrigin final : public QDBusVirtualObject, public WindowOrigin {
    Q_OBJECT

public:
    // Null when KWin is not on the bus or refuses the script.
    static std::unique_ptr<KWinWindowOrigin> start(QDBusConnection bus = QDBusConnection::sessionBus());
    ~KWinWindowOrigin() override;

    struct Report {
        qint32 processID = 0;
        QRectF bufferGeometry;
        QPointF cursor;
        bool operator==(const Report&) const = default;
    };

    std::optional<QPointF> activeWindowOrigin(qint32 processID) override;
    std::optional<Report> lastReport() const;

    static const QString objectPath;
    static const QString pluginName;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

Q_SIGNALS:
    // A new report arrived (GUI thread).
    void reported();

private:
    explicit KWinWindowOrigin(QDBusConnection bus);
    bool load();

    QDBusConnection m_bus;
    QString m_scriptFile;
    mutable QMutex m_mutex;
    std::optional<Report> m_report; // guarded by m_mutex
};

} // namespace corvane
