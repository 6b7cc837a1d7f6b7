#pragma once

#include "quickmenu/QuickMenuView.h"

#include <QWidget>
#include <functional>

namespace corvane {

// The window that holds the quick menu's card over other applications: frameless, above other windows
// and the host's own pop-up menus (override-redirect, shown after them), never taking the focus, so the
// host keeps its selection and its keyboard. Pointer moves and presses over it (card and margin) are
// handed to the controller in global logical coordinates (top-left origin), and go no further.
// Threads: GUI thread.
class QuickMenuPanel : public QWidget {
    Q_OBJECT

public:
    QuickMenuPanel(QuickMenuModel& model, std::function<void(QPointF)> onMove,
                   std::function<void(QPointF)> onPress);

    QuickMenuView& view() const { return *m_view; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QuickMenuView* m_view;
    std::function<void(QPointF)> m_onMove;
    std::function<void(QPointF)> m_onPress;
};

} // namespace corvane
