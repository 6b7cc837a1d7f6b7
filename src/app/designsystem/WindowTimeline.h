#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>

class QWidget;

namespace corvane {

// The one frame timer of a window. A widget that still moves asks, while it paints, for its next frame;
// the timeline repaints it when that frame is due (at most 60 times a second, or less often when the
// widget asks so) and stops as soon as no widget asks. A hidden window paints nothing, asks nothing and so
// costs nothing. The time itself is read from the window's AnimationClock, never from this timer.
// Threads: GUI thread.
class WindowTimeline : public QObject {
    Q_OBJECT
public:
    static constexpr double frameInterval = 1.0 / 60.0;
    // The pace of slow continuous loops (glow halo, shine): at most 30 frames a second.
    static constexpr double loopInterval = 1.0 / 30.0;

    // The timeline of `widget`'s window, made on first use and owned by that window.
    static WindowTimeline* of(QWidget* widget);

    // Repaints `widget` once `interval` seconds (at least one frame) have passed: only `area` of it when
    // one is given (what moves), else the whole widget. Requests before the frame add up.
    void requestFrame(QWidget* widget, double interval = frameInterval, const QRegion& area = {});
    bool isRunning() const { return m_timer.isActive(); }

private:
    explicit WindowTimeline(QObject* window);
    void tick();

    QTimer m_timer;
    qint64 m_ticks = 0;
    struct Due {
        QPointer<QWidget> widget;
        qint64 tick = 0;
        QRegion area; // empty: the whole widget
    };
    QHash<QWidget*, Due> m_due;
};

} // namespace corvane
