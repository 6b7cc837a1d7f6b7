#pragma once

#include "design/MotionTiming.h"

#include <QGraphicsEffect>

class QWidget;

namespace corvane {

// The entrance of one element of a group: when it comes on screen it rises 10 pt into place, grows from
// 0.965, sharpens from a blur of 8 and fades in, with the pop spring after the stagger delay of its
// index. Under reduce motion it only fades in (0.15 s ease-out, no delay); under a static backdrop the
// entrance is already finished. The entrance plays once per widget: it does not replay on hide and show.
namespace PopIn {

struct Look {
    double opacity = 1;
    double offsetY = 0;
    double scale = 1;
    double blur = 0;
    bool operator==(const Look&) const = default;
};

// The look before the entrance.
Look hidden(bool reducesMotion, bool usesStaticBackdrop);
inline constexpr Look shown{};
// The look at a share of the entrance (a spring may pass 1; opacity and blur stay in range).
Look at(double progress, bool reducesMotion, bool usesStaticBackdrop);
MotionTiming timing(int index, bool reducesMotion);

} // namespace PopIn

// Plays the entrance on `widget` the first time it is shown, reading the environment of its nearest
// themed ancestor (or itself). The widget's graphics effect is used while it plays and removed after. An
// outer card of a window cut to its cards (no compositor) makes no entrance.
void popIn(QWidget* widget, int index);

// The effect behind popIn(); exposed for tests, which step it with the environment's clock.
class PopInEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    PopInEffect(QWidget* target, int index);

    PopIn::Look look(double now) const;
    bool hasStarted() const { return m_started; }
    bool isFinished(double now) const;
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();

    QWidget* m_target;
    int m_index;
    bool m_started = false;
    double m_start = 0;
};

} // namespace corvane
