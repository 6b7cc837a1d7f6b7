/*
 * Chooses the toast's second line and position, and runs its life as a chain of timers: wait,
 * show, fade, hide. The wait and the life have separate tokens, so schedule() leaves a visible
 * toast alone until show() restarts the life.
 */
#include "panel/RewardToastTiming.h"

#include <algorithm>

namespace corvane {

std::optional<QString> RewardToastLayout::subtitle(const Reward& reward) {
    if (reward.leveledUpTo)
        return QStringLiteral("Niveau %1 atteint").arg(*reward.leveledUpTo);
    if (!reward.newBadges.isEmpty())
        return QStringLiteral("Badge débloqué : ") + reward.newBadges.front().title;
    // Equality, not "at least": with a goal of 5 the fifth use gets this line and the sixth does
    // not.
    if (reward.todayCount == reward.dailyGoal)
        return QStringLiteral("Objectif du jour atteint");
    return std::nullopt;
}

QPointF RewardToastLayout::origin(QSizeF size, const std::optional<QRectF>& panelFrame, QPointF pointer,
                                  const QRectF& v) {
    const double w = size.width(), h = size.height();
    double x = 0, y = 0;
    if (panelFrame) {
        x = panelFrame->center().x() - w / 2;
        // With y up, a panel from 100 to 500 and a toast 150 high give 342, so the toast's top is
        // at 492.
        y = panelFrame->y() + panelFrame->height() - h - 8;
    } else {
        x = pointer.x() - w / 2;
        y = pointer.y() + 4;
    }
    // The inner max handles a toast larger than the frame: 150 wide in a frame 100 wide from 0, it
    // is placed at 0 rather than -50.
    x = std::min(std::max(v.x(), v.x() + v.width() - w), std::max(x, v.x()));
    y = std::min(std::max(v.y(), v.y() + v.height() - h), std::max(y, v.y()));
    return {x, y};
}

RewardToastTiming::RewardToastTiming(std::shared_ptr<SessionTimer> timer, Hooks hooks)
    : m_timer(std::move(timer)), m_hooks(std::move(hooks)) {}

RewardToastTiming::~RewardToastTiming() {
    cancelPending();
    cancelLife();
}

void RewardToastTiming::schedule(const Reward& reward, double delay) {
    cancelPending();
    m_pending = m_timer->schedule(delay, [this, reward] {
        m_pending.reset();
        show(reward);
    });
}

void RewardToastTiming::show(const Reward& reward) {
    cancelLife();
    if (m_hooks.show)
        m_hooks.show(reward);
    m_life = m_timer->schedule(lifetime, [this] {
        if (m_hooks.beginFade)
            m_hooks.beginFade();
        // The fade's token takes the place of the lifetime's, so cancelLife() stops whichever step
        // is due.
        m_life = m_timer->schedule(fade, [this] {
            m_life.reset();
            if (m_hooks.hide)
                m_hooks.hide();
        });
    });
}

void RewardToastTiming::cancelPending() {
    if (m_pending)
        m_pending->cancel();
    m_pending.reset();
}

void RewardToastTiming::cancelLife() {
    if (m_life)
        m_life->cancel();
    m_life.reset();
}

} // namespace corvane
