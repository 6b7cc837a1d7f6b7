#pragma once

#include <QObject>
#include <functional>
#include <optional>

class QWidget;

namespace corvane {

// Tells a widget inside a window when that window gains or loses the activation, and once when the
// widget shows. Qt sends ActivationChange to the top-level widget alone; the widgets inside it get the
// window's WindowActivate and WindowDeactivate, but only while they are visible, so the state is read
// again at each showing. Reports changes only. Owned by the widget. GUI thread.
class ActivationWatch : public QObject {
public:
    ActivationWatch(QWidget* widget, std::function<void(bool active)> onChange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_widget;
    std::function<void(bool)> m_onChange;
    std::optional<bool> m_active;
};

} // namespace corvane
