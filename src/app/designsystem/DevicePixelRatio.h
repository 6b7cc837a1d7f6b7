#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace corvane {

// The pixel ratio of the surface a painter really draws on. A widget rendered into an image (tests,
// snapshots) is painted through a redirection: the widget's own ratio is then not the image's.
inline qreal devicePixelRatio(const QPainter& painter) {
    if (const QPaintEngine* engine = painter.paintEngine(); engine && engine->paintDevice())
        return engine->paintDevice()->devicePixelRatioF();
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

} // namespace corvane
