#pragma once

#include <QSizeF>
#include <functional>
#include <optional>

class QWidget;

namespace corvane {

// Decides which observed sizes are reported: every change, except a change to 0 × 0. A size with one zero
// side is reported; a dropped zero size leaves the last report as it was, and the next real size is
// reported even when it equals that report.
class SizeChangeFilter {
public:
    // The size to report for a newly observed size, or nothing.
    std::optional<QSizeF> observe(QSizeF size);

private:
    std::optional<QSizeF> m_observed;
};

// Calls `action` on the GUI thread with the widget's size (in device-independent pixels) whenever it
// changes, through a SizeChangeFilter. The observer lives as long as the widget.
void onSizeChange(QWidget* widget, std::function<void(QSizeF)> action);

} // namespace corvane
