#pragma once

#include "access/AccessPorts.h"

#include <QPointF>
#include <memory>
#include <optional>

namespace corvane {

// Where the active window of a Wayland desktop lies on the screen: the rectangles of native Wayland clients
// are relative to their window, and only the compositor knows where that window is.
class WindowOrigin {
public:
    virtual ~WindowOrigin() = default;

    // The screen point where the active window's coordinates start (its surface's top-left corner), when
    // the active window belongs to the process; none when unknown. Any thread.
    virtual std::optional<QPointF> activeWindowOrigin(qint32 processID) = 0;
};

} // namespace corvane
