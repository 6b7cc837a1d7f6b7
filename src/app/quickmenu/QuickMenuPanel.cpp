/*
 * Puts a QuickMenuView in a top-level window and turns the window's mouse events into two
 * callbacks, which receive global positions. The view fills the panel and takes no mouse input
 * itself, so the handlers here see the pointer over the card and over its margin alike. A
 * WindowCut follows the card's shape and the compositor's state.
 */
#include "quickmenu/QuickMenuPanel.h"

#include "designsystem/WindowCut.h"
#include "platform/Compositor.h"

#include <QCursor>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace corvane {

QuickMenuPanel::QuickMenuPanel(QuickMenuModel& model, std::function<void(QPointF)> onMove,
                               std::function<void(QPointF)> onPress)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      m_onMove(std::move(onMove)), m_onPress(std::move(onPress)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Corvane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QuickMenuView(model, this);
    m_view->setMouseTracking(true);
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_view);
    // cardShape() is in the view's coordinates, so it is moved by the view's position into the
    // panel's. The second callback passes compositor changes on to the view; the call after it
    // supplies the starting state.
    auto* cut = new WindowCut(
        this, systemCompositor(), [this] { return m_view->cardShape().translated(m_view->pos()); },
        [this] { m_view->setCompositorRunning(systemCompositor()->isRunning()); });
    m_view->setCompositorRunning(cut->compositorRunning());
}

void QuickMenuPanel::mouseMoveEvent(QMouseEvent* event) {
    m_onMove(event->globalPosition());
}

void QuickMenuPanel::mousePressEvent(QMouseEvent* event) {
    // A right press inside the card acts like a left one; every press is ours alone.
    event->accept();
    m_onPress(event->globalPosition());
}

void QuickMenuPanel::leaveEvent(QEvent*) {
    // Sends one last position as the pointer leaves, so that the receiver can drop a hover that no
    // later move event would clear.
    m_onMove(QCursor::pos());
}

} // namespace corvane
