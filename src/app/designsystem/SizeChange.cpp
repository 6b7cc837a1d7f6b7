/*
 * A child object filters the widget's events and passes each resize through a filter that drops
 * repeated and empty sizes before the action is called.
 */
#include "designsystem/SizeChange.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace corvane {

std::optional<QSizeF> SizeChangeFilter::observe(QSizeF size) {
    if (m_observed == size)
        return std::nullopt;
    m_observed = size;
    // An empty size is remembered though not reported, so a widget going from 80×20 to 0×0 and
    // back reports 80×20 again. A size with just one zero side is reported.
    if (size.width() == 0 && size.height() == 0)
        return std::nullopt;
    return size;
}

namespace {

class SizeObserver : public QObject {
public:
    SizeObserver(QWidget* widget, std::function<void(QSizeF)> action)
        : QObject(widget), m_action(std::move(action)) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            if (auto size = m_filter.observe(static_cast<QWidget*>(watched)->size()))
                m_action(*size);
        }
        // Returning false lets the widget handle the event itself, after the action has run.
        return false;
    }

private:
    std::function<void(QSizeF)> m_action;
    SizeChangeFilter m_filter;
};

} // namespace

void onSizeChange(QWidget* widget, std::function<void(QSizeF)> action) {
    new SizeObserver(widget, std::move(action));
}

} // namespace corvane
