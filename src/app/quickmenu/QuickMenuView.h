#pragma once

#include "design/MotionTiming.h"
#include "design/ThemeEnvironment.h"
#include "quickmenu/QuickMenuModel.h"

#include <QPainterPath>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace corvane {

// The quick menu's card: a glass card of the layout's slots, grown by a 28 pt margin for its shadow.
// Passive: the controller routes the pointer (the panel never takes focus), so the card only reflects
// the model and replays its entrance at every showing (fade, 0.94 scale about the top centre; a
// 0.12 s fade under reduced motion; none with a static backdrop, nor without a compositor, where the
// window is cut to the card and a fading or smaller card would show black around it).
//
//   ┌─ 28 ─────────────────────────────┐
//   │  ╭ card 256 × layout height ───╮  │
//   │  │ 5 ┌ slot ──────────────┐ 5  │  │
//   │  │   │ [sym] title   trail │    │  │
//   │  ╰─────────────────────────────╯  │
//   └───────────────────────────────────┘
// Threads: GUI thread.
class QuickMenuView : public QWidget {
    Q_OBJECT

public:
    static constexpr int margin = 28;
    static constexpr double cornerRadius = 14;
    static constexpr double shadowRadius = 20;
    static constexpr double shadowY = 12;

    explicit QuickMenuView(QuickMenuModel& model, QWidget* parent = nullptr);

    void setEnvironment(const ThemeEnvironment& environment);
    // Whether a compositor shows the window's alpha (the default): the glass is then translucent; else
    // it is opaque and the card makes no entrance.
    void setCompositorRunning(bool running);
    // The card's shape, in the view's coordinates.
    QPainterPath cardShape() const;
    const ThemeEnvironment& environment() const { return m_environment; }
    QSize sizeHint() const override;
    // The entrance's opacity and scale at the environment clock's now.
    double entranceOpacity() const;
    double entranceScale() const;

    QuickMenuModel& model() const { return m_model; }
    // What the rows' accessibility press actions call (the controller activates the row).
    void setOnActivate(std::function<void(const QuickMenuLayout::Target&)> onActivate) {
        m_onActivate = std::move(onActivate);
    }
    void activateFromAccessibility(const QuickMenuLayout::Target& target) {
        if (m_onActivate)
            m_onActivate(target);
    }
    // Changes whenever the rows an assistive technology sees may have changed.
    int accessibilityStamp() const { return m_accessibilityStamp; }

    // The card's entrance timing for the given environment.
    static MotionTiming entrance(bool reducesMotion);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restartEntrance();
    void paintRows(QPainter& painter, const QRectF& card);

    QuickMenuModel& m_model;
    ThemeEnvironment m_environment;
    AnimatedValue m_shown{1};
    QTimer m_frame;
    std::function<void(const QuickMenuLayout::Target&)> m_onActivate;
    int m_accessibilityStamp = 0;
    bool m_compositorRunning = true; // the window says otherwise
};

} // namespace corvane
