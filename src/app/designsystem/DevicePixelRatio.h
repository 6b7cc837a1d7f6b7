#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace corvane {

// The surface a painter really draws on. A widget rendered into an image (tests, snapshots) or painted into
// its window's backing store is painted through a redirection: the widget itself is then not the surface.
inline const QPaintDevice* paintTarget(const QPainter& painter) {
    if (const QPaintEngine* engine = painter.paintEngine(); engine && engine->paintDevice())
        return engine->paintDevice();
    return painter.device();
}

// The pixel ratio of that surface.
inline qreal devicePixelRatio(const QPainter& painter) {
    const QPaintDevice* target = paintTarget(painter);
    return target ? target->devicePixelRatioF() : 1.0;
}

} // namespace corvane
