#pragma once

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <functional>
#include <memory>

class QWidget;

namespace corvane {

class Compositor;

// Keeps a translucent top-level window whole while a compositor runs and cuts it to its cards' shape
// (the X11 Shape extension, through QWidget::setMask) while none does: without a compositor the alpha
// of the window is not shown, and its transparent margins, shadow and glow would be drawn black over the
// windows behind. Follows the compositor starting and stopping, and the window's showing and resizing;
// the owner calls refresh() when the shape moves inside a window that keeps its size.
//
// Threads: GUI thread. Lives as long as the window (its child).
class WindowCut : public QObject {
    Q_OBJECT

public:
    // The window's shape in its own coordinates (points).
    using Shape = std::function<QPainterPath()>;

    // A null compositor counts as none running; no shape: the window's glass cards (glassCards).
    // `onCompositorChanged` runs before the cut follows the compositor (the window restyles its cards).
    WindowCut(QWidget* window, std::shared_ptr<Compositor> compositor, Shape shape = {},
              std::function<void()> onCompositorChanged = {});

    // Sets the cut again from the shape now.
    void refresh();
    // Whether a compositor shows the window's alpha (it is then not cut).
    bool compositorRunning() const;

    // Whether `window` is cut now: a WindowCut of its own sees no compositor.
    static bool isCut(const QWidget* window);
    // Whether `widget` is a glass card inside no other one of its window (part of glassCards' shape).
    static bool isOuterCard(const QWidget* widget);
    // The pixels `shape` covers whole: what a window cut to it keeps.
    static QRegion region(const QPainterPath& shape);
    // The continuous rounded shapes of the outermost visible glass cards inside `window`, in its
    // coordinates (a card inside another adds nothing).
    static QPainterPath glassCards(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    std::shared_ptr<Compositor> m_compositor;
    Shape m_shape;
    std::function<void()> m_onCompositorChanged;
    bool m_refreshQueued = false;
};

} // namespace corvane
