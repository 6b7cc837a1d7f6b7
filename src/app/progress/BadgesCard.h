#pragma once

#include "kit/learning/ProgressSnapshot.h"

#include <QWidget>

class QGridLayout;
class QLabel;

namespace corvane {

class GlassCard;

// "Badges": the earned count over the whole list, then at most eight medals, four to a row. Each medal
// is one accessible element. It takes the height left under the daily review and shows the rows of
// medals that fit whole in it (none when only the header does). Threads: GUI thread.
class BadgesCard : public QWidget {
    Q_OBJECT
public:
    explicit BadgesCard(QWidget* parent = nullptr);

    void setBadges(const QList<BadgeProgress>& badges, qint64 earned);
    GlassCard* tile() const { return m_tile; }
    // How many rows of medals show: as many as the height the column leaves holds whole.
    int shownRows() const { return m_shownRows; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitRows();

    GlassCard* m_tile = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_grid = nullptr;
    QList<QWidget*> m_medals;
    int m_shownRows = 2;
};

} // namespace corvane
