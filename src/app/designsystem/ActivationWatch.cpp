/*
 * Listens to the widget's own events, reads the activation afresh at three of them, and calls back
 * only when the answer differs from the last one.
 */
#include "designsystem/ActivationWatch.h"

#include <QEvent>
#include <QWidget>

namespace corvane {

ActivationWatch::ActivationWatch(QWidget* widget, std::function<void(bool active)> onChange)
    : QObject(widget), m_widget(widget), m_onChange(std::move(onChange)) {
    widget->installEventFilter(this);
}

bool ActivationWatch::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_widget &&
        (type == QEvent::Show || type == QEvent::WindowActivate || type == QEvent::WindowDeactivate)) {
        const bool active = m_widget->isActiveWindow();
        // An empty m_active equals neither true nor false, so the first of these events is
        // reported whatever the state.
        if (active != m_active) {
            m_active = active;
            m_onChange(active);
        }
    }
    return false;
}

} // namespace corvane
