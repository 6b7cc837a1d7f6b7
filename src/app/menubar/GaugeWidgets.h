#pragma once

#include "design/MotionTiming.h"
#include "design/ThemeEnvironment.h"

#include <QTimer>
#include <QWidget>

namespace corvane {

// The animated gauges and the streak flame as widgets, shared by the popover, the onboarding and the
// progress window. Each reads its palette, reduce motion and clock from the ThemeEnvironment its host
// hands down. A gauge grows from empty when it is shown and glides to each new fraction from the
// value drawn at that moment; under reduced motion it draws the fraction at once. Their frame ticks
// only while something moves and stops when hidden. Hidden from accessibility: the caller labels them.
// Threads: GUI thread.
class AnimatedGauge : public QWidget {
    Q_OBJECT

public:
    double fraction() const { return m_fraction; }
    // The fraction as given (a caller that may pass 1 clamps first).
    void setFraction(double fraction);
    void setEnvironment(const ThemeEnvironment& environment);
    const ThemeEnvironment& environment() const { return m_environment; }
    // What is drawn at the environment clock's now.
    double drawnFraction() const;

protected:
    AnimatedGauge(MotionTiming timing, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick();

    MotionTiming m_timing;
    ThemeEnvironment m_environment;
    double m_fraction = 0;
    AnimatedValue m_shown{0};
    QTimer m_frame;
};

class ProgressRing final : public AnimatedGauge {
    Q_OBJECT

public:
    ProgressRing(double lineWidth, RGBA color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_lineWidth;
    RGBA m_color;
};

class ProgressBar final : public AnimatedGauge {
    Q_OBJECT

public:
    ProgressBar(QList<RGBA> gradient, double height, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<RGBA> m_gradient;
    double m_height;
};

class FlameIcon final : public QWidget {
    Q_OBJECT

public:
    explicit FlameIcon(double pointSize, QWidget* parent = nullptr);
    void setEnvironment(const ThemeEnvironment& environment);
    QSize sizeHint() const override;
    double lean() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_pointSize;
    ThemeEnvironment m_environment;
    double m_shownAt = 0;
    QTimer m_frame;
};

} // namespace corvane
