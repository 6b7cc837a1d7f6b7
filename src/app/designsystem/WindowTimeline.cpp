/*
 * Gathers the repaint requests of a window's widgets on one timer, so that they share the same
 * ticks. requestFrame turns an interval into a due tick and starts the timer; tick counts up,
 * repaints what is due and stops the timer once nothing waits. An entry serves once, so a widget
 * that keeps moving has to ask again.
 */
#include "designsystem/WindowTimeline.h"

#include <QWidget>
#include <cmath>

namespace corvane {

WindowTimeline::WindowTimeline(QObject* window) : QObject(window) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(int(std::lround(frameInterval * 1000)));
    connect(&m_timer, &QTimer::timeout, this, &WindowTimeline::tick);
}

WindowTimeline* WindowTimeline::of(QWidget* widget) {
    QWidget* window = widget->window();
    if (auto* existing = window->findChild<WindowTimeline*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new WindowTimeline(window);
}

void WindowTimeline::requestFrame(QWidget* widget, double interval, const QRegion& area) {
    // The 1e-6 absorbs rounding error: 1/30 s over 1/60 s must give 2 frames, and a quotient a
    // hair above 2 would otherwise become 3.
    const qint64 frames = std::max<qint64>(1, qint64(std::ceil(interval / frameInterval - 1e-6)));
    const qint64 due = m_ticks + frames;
    auto it = m_due.find(widget);
    if (it == m_due.end()) {
        m_due.insert(widget, {QPointer<QWidget>(widget), due, area});
    } else {
        it->tick = std::min(it->tick, due);
        // A request for the whole widget wins over any part.
        it->area = it->area.isEmpty() || area.isEmpty() ? QRegion() : it->area + area;
    }
    if (!m_timer.isActive())
        m_timer.start();
}

void WindowTimeline::tick() {
    ++m_ticks;
    for (auto it = m_due.begin(); it != m_due.end();) {
        if (!it->widget) {
            it = m_due.erase(it);
        } else if (it->tick <= m_ticks) {
            const QPointer<QWidget> widget = it->widget;
            const QRegion area = it->area;
            // Both values are copied out first, because erase destroys the entry.
            it = m_due.erase(it);
            if (area.isEmpty())
                widget->update();
            else
                widget->update(area);
        } else {
            ++it;
        }
    }
    if (m_due.isEmpty())
        m_timer.stop();
}

} // namespace corvane
