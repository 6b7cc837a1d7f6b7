#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

namespace corvane {

// The closing flight: a picture of the onboarding window, on a click-through overlay over its screen,
// shrinks a little, then flies into the tray icon while shrinking to 3 % and fading out. The overlay is
// removed when the flight ends, and by a safety timer should the animation never end. GUI thread.
class FlightOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr int durationMs = 950;
    static constexpr double holdUntil = 0.22;

    // Where the picture's centre is, how large and how opaque, at an eased progress in 0...1.
    struct Frame {
        QPointF centre;
        double scale = 1;
        double opacity = 1;
        bool operator==(const Frame&) const = default;
    };
    static Frame frame(double progress, QPointF start, QPointF target);
    // The flight's timing curve as a function of elapsed time over duration, both in 0...1.
    static double eased(double t);

    // Shows the overlay over `screen` (global coordinates) with the picture at `windowFrame` and starts the
    // flight to `iconCentre`; `onLanded` runs once, after the overlay is gone.
    static QPointer<FlightOverlay> fly(const QPixmap& picture, const QRect& windowFrame,
                                       const QPoint& iconCentre, const QRect& screen,
                                       std::function<void()> onLanded);

    // Ends the flight now: the overlay goes and `onLanded` runs (once).
    void land();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FlightOverlay(const QPixmap& picture, const QRect& windowFrame, const QPoint& iconCentre,
                  const QRect& screen, std::function<void()> onLanded);

    QPixmap m_picture;
    QSize m_pictureSize;
    QPointF m_start;
    QPointF m_target;
    Frame m_frame;
    QVariantAnimation m_animation;
    std::function<void()> m_onLanded;
};

} // namespace corvane
