#pragma once

#include "access/WindowOrigin.h"

#include <QJsonObject>
#include <QString>

namespace corvane {

// The focused window's place on sway, from its IPC tree: the container's rectangle, the window's inside
// it, less the offset of the client's own window geometry within its surface (a client-side shadow), gives
// where the surface's coordinates start. Asked at each call. Any thread (a connection per request).
class SwayWindowOrigin final : public WindowOrigin {
public:
    explicit SwayWindowOrigin(QString socket) : m_socket(std::move(socket)) {}

    std::optional<QPointF> activeWindowOrigin(qint32 processID) override;

    // The same from a tree that sway answered: the focused view's surface corner, when it is the process's.
    static std::optional<QPointF> originInTree(const QJsonObject& tree, qint32 processID);

private:
    QString m_socket;
};

} // namespace corvane
