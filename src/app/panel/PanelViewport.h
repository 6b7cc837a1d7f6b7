#pragma once

#include "design/CorvaneMetrics.h"

#include <QObject>

namespace corvane {

// The size limits of the panel's glass on the screen a request started on. Written by the panel
// controller when a run starts, read by the views; signals only on a real change. GUI thread.
class PanelViewport : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    double maxGlassHeight() const { return m_maxGlassHeight; }
    double maxGlassWidth() const { return m_maxGlassWidth; }
    void set(double maxGlassHeight, double maxGlassWidth) {
        if (maxGlassHeight == m_maxGlassHeight && maxGlassWidth == m_maxGlassWidth)
            return;
        m_maxGlassHeight = maxGlassHeight;
        m_maxGlassWidth = maxGlassWidth;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    double m_maxGlassHeight = CorvaneMetrics::panelMaxHeight;
    double m_maxGlassWidth = CorvaneMetrics::panelWidthLong;
};

} // namespace corvane
