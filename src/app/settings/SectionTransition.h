#pragma once

#include "design/AnimationClock.h"
#include "design/MotionTiming.h"

#include <QGraphicsEffect>
#include <QPixmap>
#include <QWidget>
#include <memory>

namespace corvane {

// The change of pane when the section changes: the arriving pane fades in as it rises from 8 pt below,
// the leaving one fades out as it sinks 8 pt, both over 0.25 s ease-out, at the same time and in the
// same place. Under reduce motion, or in a still render, the new pane shows at once and the old one is
// gone. Times are seconds of the window's AnimationClock.
namespace SectionTransition {

inline constexpr double duration = 0.25;
inline constexpr double travel = 8;

struct Look {
    double opacity = 1;
    double offsetY = 0;
    bool operator==(const Look&) const = default;
};

// The share of the change done `elapsed` seconds after it began: the ease-out curve.
double progress(double elapsed);
Look arriving(double progress);
Look leaving(double progress);

} // namespace SectionTransition

// Draws the arriving pane at its look while the change runs, then removes itself. Threads: GUI thread.
class ArrivingPaneEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    ArrivingPaneEffect(QWidget* target, std::shared_ptr<const AnimationClock> clock);
    SectionTransition::Look look(double now) const;
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QWidget* m_target;
    std::shared_ptr<const AnimationClock> m_clock;
    double m_start;
};

// A still picture of the leaving pane, laid over where the pane was, fading and sinking until the change
// ends; then it deletes itself. It takes no input. Threads: GUI thread.
class LeavingPane : public QWidget {
    Q_OBJECT
public:
    LeavingPane(const QPixmap& picture, const QRect& geometry, std::shared_ptr<const AnimationClock> clock,
                QWidget* parent);
    SectionTransition::Look look(double now) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    std::shared_ptr<const AnimationClock> m_clock;
    double m_start;
};

} // namespace corvane
