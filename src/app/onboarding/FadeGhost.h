#pragma once

#include "design/MotionTiming.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace corvane {

// A still picture of a widget as it looked, left in its place while it fades out: the leaving step of the
// onboarding, or the parts of the download card that change when the model becomes ready. What replaces
// the widget may be brought in alongside: its opacity is what the picture has lost. The picture takes no
// clicks, is invisible to screen readers and deletes itself when its fade is over, or as soon as it is
// hidden (its window or a part holding it hides), since nothing would paint the rest of the fade. Times are
// read from the clock of the window that shows it.
// Threads: GUI thread.
class FadeGhost : public QWidget {
    Q_OBJECT
public:
    // Pictures `widget` now and leaves the picture in its place in its parent. Null when the widget is
    // not shown or has no parent: there is nothing to fade.
    static FadeGhost* leave(QWidget* widget, const MotionTiming& timing);

    // Fades `successor` in while the picture fades out; a widget already wearing an effect is left alone.
    void bringIn(QWidget* successor);
    // The picture's opacity now.
    double opacity() const;

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FadeGhost(QWidget* parent, QPixmap picture, const MotionTiming& timing);
    void follow(double opacity);
    void finish();

    QPixmap m_picture;
    MotionTiming m_timing;
    double m_start;
    QList<QPointer<QWidget>> m_successors;
    bool m_finished = false;
};

} // namespace corvane
