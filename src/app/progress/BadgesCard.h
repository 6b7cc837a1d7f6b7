#pragma once

#include "kit/learning/ProgressSnapshot.h"

#include <QWidget>

class QGridLayout;
class QLabel;

namespace corvane {

class GlassCard;

// "Badges": the earned count over the whole list, then at most eight medals, four to a row. Each medal
// is one accessible element. Threads: GUI thread.
class BadgesCard : public QWidget {
    Q_OBJECT
public:
    explicit BadgesCard(QWidget* parent = nullptr);

    void setBadges(const QList<BadgeProgress>& badges, qint64 earned);
    GlassCard* tile() const { return m_tile; }

private:
    GlassCard* m_tile = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_grid = nullptr;
};

} // namespace corvane
